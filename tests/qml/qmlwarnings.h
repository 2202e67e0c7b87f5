// A Qt Quick test run fails on a QML runtime warning of its documents: a binding or handler that threw (TypeError,
// ReferenceError), a binding loop, a value that cannot be assigned, a Connections handler of the wrong form. Each
// warning shows where it comes (QWARN, under the test that was running); the run then ends with their list and fails
// although every test passed. Messages the documents log themselves (console.*) are not counted.
#pragma once

#include <QList>
#include <QQmlEngine>
#include <QQmlError>
#include <QStringList>

#include <cstdio>

namespace QmlWarnings {

inline QStringList &seen()
{
    static QStringList warnings;
    return warnings;
}

// Counts the engine's warnings, including those while it and its documents are destroyed.
inline void watch(QQmlEngine &engine)
{
    QObject::connect(&engine, &QQmlEngine::warnings, &engine, [](const QList<QQmlError> &warnings) {
        for (const QQmlError &warning : warnings)
            seen().append(warning.toString());
    });
}

// The run's exit code: the tests' own, or a failure when a document warned.
inline int verdict(int testsResult)
{
    const QStringList &warnings = seen();
    if (warnings.isEmpty())
        return testsResult;
    std::fprintf(stderr, "FAIL!  : %lld QML runtime %s:\n", static_cast<long long>(warnings.size()),
        warnings.size() == 1 ? "warning" : "warnings");
    for (const QString &warning : warnings)
        std::fprintf(stderr, "   %s\n", qPrintable(warning));
    return testsResult != 0 ? testsResult : 1;
}

} // namespace QmlWarnings

// QUICK_TEST_MAIN_WITH_SETUP, failing the run on the documents' runtime warnings (where <QtQuickTest> is included).
#define KORVEL_QUICK_TEST_MAIN(name, QuickTestSetupClass)                                                              \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        QuickTestSetupClass setup;                                                                                     \
        return QmlWarnings::verdict(quick_test_main_with_setup(argc, argv, #name, nullptr, &setup));                  \
    }
