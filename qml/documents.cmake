# The QML documents as the module "KorvelMusic" of the player's library, compiled ahead of time (qmlcachegen) and
# placed at the paths the documents and the tests load them by: "qrc:/main.qml", "qrc:/Src/...". The module's own
# members are the C++ types and the start-up's objects (app/documenttypes.h); the documents import one another by
# their folders, as before, so they are not types of the module.
# Included from src/CMakeLists.txt: the module's generated sources have to be added in the library's own directory.
file(GLOB_RECURSE korvel_qml_documents CONFIGURE_DEPENDS
    RELATIVE ${CMAKE_CURRENT_LIST_DIR}
    ${CMAKE_CURRENT_LIST_DIR}/*.qml ${CMAKE_CURRENT_LIST_DIR}/*.js)
file(GLOB_RECURSE korvel_qml_folder_files CONFIGURE_DEPENDS
    RELATIVE ${CMAKE_CURRENT_LIST_DIR}
    ${CMAKE_CURRENT_LIST_DIR}/qmldir)
foreach(file ${korvel_qml_documents} ${korvel_qml_folder_files})
    set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/${file} PROPERTIES QT_RESOURCE_ALIAS ${file})
endforeach()
list(TRANSFORM korvel_qml_documents PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM korvel_qml_folder_files PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
qt_add_qml_module(korvelcore
    URI KorvelMusic
    VERSION 1.0
    NO_PLUGIN
    RESOURCE_PREFIX /qt-project.org/imports
    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml-modules/KorvelMusic)
qt_target_qml_sources(korvelcore
    PREFIX /
    NO_QMLDIR_TYPES
    QML_FILES ${korvel_qml_documents}
    RESOURCES ${korvel_qml_folder_files})
# The generated registration includes the headers of the module's members by their bare names: every folder of the
# library is on its include path.
file(GLOB korvel_source_folders LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
list(FILTER korvel_source_folders EXCLUDE REGEX "\\.txt$")
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/korvelcore_qmltyperegistrations.cpp
    PROPERTIES INCLUDE_DIRECTORIES "${korvel_source_folders}")

# The module's registration lies in an object file of the static library that no other code refers to: every program
# that links the library takes it in, so that any engine of the program finds the module (its qmldir lies on the
# engines' default import path, "qrc:/qt-project.org/imports").
if(MSVC)
    target_link_options(korvelcore INTERFACE "/INCLUDE:?qml_register_types_KorvelMusic@@YAXXZ")
elseif(APPLE)
    target_link_options(korvelcore INTERFACE "-Wl,-u,__Z30qml_register_types_KorvelMusicv")
else()
    target_link_options(korvelcore INTERFACE "-Wl,-u,_Z30qml_register_types_KorvelMusicv")
endif()
