// The members of the QML module "KorvelMusic" through which the documents reach the program: the singleton `Player`,
// whose typed properties are the objects the start-up makes (app/playerobjects.h), the classes of those objects (made
// by the start-up only; their enumerations are read by class name), and the window helpers the documents use. The
// module is compiled with the documents (qml/documents.cmake), so qmllint and the compiler know every property,
// method and signal the documents use.
#pragma once

#include "playerobjects.h"
#include "net/httpgetrequester.h"
#include "queue/songinfo.h"
#include "library/favourites.h"
#include "library/playhistory.h"
#include "ui/uihelpers.h"
#include "ui/windowfocus.h"
#include "ui/windowmemory.h"

#include <QQmlEngine>

namespace App {

struct PlayerMember
{
    Q_GADGET
    QML_FOREIGN(App::Player)
    QML_NAMED_ELEMENT(Player)
    QML_SINGLETON

public:
    static Player *create(QQmlEngine *engine, QJSEngine *) { return Player::of(engine); }
};

// The start-up's objects.
struct GetHostSearchType
{
    Q_GADGET
    QML_FOREIGN(GetHostSearch)
    QML_NAMED_ELEMENT(GetHostSearch)
    QML_UNCREATABLE("made by the start-up")
};

struct SearchComplexType
{
    Q_GADGET
    QML_FOREIGN(SearchComplex)
    QML_NAMED_ELEMENT(SearchComplex)
    QML_UNCREATABLE("made by the start-up")
};

struct RecommendationType
{
    Q_GADGET
    QML_FOREIGN(Recommendation)
    QML_NAMED_ELEMENT(Recommendation)
    QML_UNCREATABLE("made by the start-up")
};

// A song record as QML reads the queues' lists of them.
struct SongInfoType
{
    Q_GADGET
    QML_FOREIGN(SongInfo)
    QML_VALUE_TYPE(songInfo)
};

// The requester the search box asks for suggestions with (also registered as NetworkRequest's at start-up).
struct HttpGetRequesterType
{
    Q_GADGET
    QML_FOREIGN(HttpGetRequesterHelper)
    QML_NAMED_ELEMENT(HttpGetRequester)
};

struct SongListType
{
    Q_GADGET
    QML_FOREIGN(SongList)
    QML_NAMED_ELEMENT(SongList)
    QML_UNCREATABLE("made by the player")
};

struct FavouritesType
{
    Q_GADGET
    QML_FOREIGN(Favourites)
    QML_NAMED_ELEMENT(Favourites)
    QML_UNCREATABLE("made by the player")
};

struct PlayHistoryType
{
    Q_GADGET
    QML_FOREIGN(PlayHistory)
    QML_NAMED_ELEMENT(PlayHistory)
    QML_UNCREATABLE("made by the player")
};

struct PlaylistManagerType
{
    Q_GADGET
    QML_FOREIGN(PlaylistManager)
    QML_NAMED_ELEMENT(PlaylistManager)
    QML_UNCREATABLE("made by the start-up")
};

struct UserManagerType
{
    Q_GADGET
    QML_FOREIGN(UserManager)
    QML_NAMED_ELEMENT(UserManager)
    QML_UNCREATABLE("made by the start-up")
};

struct WebSocketClientType
{
    Q_GADGET
    QML_FOREIGN(WebSocketClient)
    QML_NAMED_ELEMENT(WebSocketClient)
    QML_UNCREATABLE("made by the start-up")
};

struct LyricsConfigManagerType
{
    Q_GADGET
    QML_FOREIGN(LyricsConfigManager)
    QML_NAMED_ELEMENT(LyricsConfigManager)
    QML_UNCREATABLE("made by the start-up")
};

struct AppUpdaterType
{
    Q_GADGET
    QML_FOREIGN(AppUpdater)
    QML_NAMED_ELEMENT(AppUpdater)
    QML_UNCREATABLE("made by the start-up")
};

struct AudioControlsType
{
    Q_GADGET
    QML_FOREIGN(AudioControls)
    QML_NAMED_ELEMENT(AudioControls)
    QML_UNCREATABLE("made by the start-up")
};

struct SongSaverType
{
    Q_GADGET
    QML_FOREIGN(SongSaver)
    QML_NAMED_ELEMENT(SongSaver)
    QML_UNCREATABLE("made by the start-up")
};

struct CacheSettingsType
{
    Q_GADGET
    QML_FOREIGN(CacheSettings)
    QML_NAMED_ELEMENT(CacheSettings)
    QML_UNCREATABLE("made by the start-up")
};

struct ServiceSettingsType
{
    Q_GADGET
    QML_FOREIGN(ServiceSettings)
    QML_NAMED_ELEMENT(ServiceSettings)
    QML_UNCREATABLE("made by the start-up")
};

struct SoundSettingsType
{
    Q_GADGET
    QML_FOREIGN(SoundSettings)
    QML_NAMED_ELEMENT(SoundSettings)
    QML_UNCREATABLE("made by the start-up")
};

struct AboutInfoType
{
    Q_GADGET
    QML_FOREIGN(AboutInfo)
    QML_NAMED_ELEMENT(AboutInfo)
    QML_UNCREATABLE("made by the start-up")
};

struct InterfaceLanguageSettingType
{
    Q_GADGET
    QML_FOREIGN(App::InterfaceLanguageSetting)
    QML_NAMED_ELEMENT(InterfaceLanguageSetting)
    QML_UNCREATABLE("made by the start-up")
};

// Made by the engine for the documents, one each.
struct HousekeepingMember
{
    Q_GADGET
    QML_FOREIGN(Ui::Housekeeping)
    QML_NAMED_ELEMENT(Housekeeping)
    QML_SINGLETON
};

struct WindowFocusMember
{
    Q_GADGET
    QML_FOREIGN(Ui::WindowFocus)
    QML_NAMED_ELEMENT(WindowFocus)
    QML_SINGLETON
};

struct WindowMemoryMember
{
    Q_GADGET
    QML_FOREIGN(Ui::WindowMemory)
    QML_NAMED_ELEMENT(WindowMemory)
    QML_SINGLETON
};

} // namespace App
