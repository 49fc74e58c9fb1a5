#pragma once

#include <QObject>
#include <QQmlEngine>

// The kinds of the library screen's state, named from QML as LibraryStatus.Success and so on.
namespace LibraryStatus {
Q_NAMESPACE
QML_NAMED_ELEMENT(LibraryStatus)

enum class Kind {
    Initial, // nothing yet
    Loading, // first load without cached books
    Success, // books to show
    Empty,   // the server lists no book
    Error,   // the first load failed and nothing was cached
};
Q_ENUM_NS(Kind)

} // namespace LibraryStatus

// The kinds of the add-a-book-code sheet's state, named from QML as AccessCodeStatus.Error.
namespace AccessCodeStatus {
Q_NAMESPACE
QML_NAMED_ELEMENT(AccessCodeStatus)

enum class Kind {
    Initial,    // nothing sent yet
    Submitting, // a redemption is on its way
    Success,    // redeemed; the state's book when the answer named one
    Error,      // refused or not sent
};
Q_ENUM_NS(Kind)

} // namespace AccessCodeStatus

// The orders of the library's grid, named from QML as LibrarySort.TitleAZ.
namespace LibrarySort {
Q_NAMESPACE
QML_NAMED_ELEMENT(LibrarySort)

enum class Option {
    RecentlyAdded, // the server's order
    TitleAZ,       // by title, character codes (upper case first)
};
Q_ENUM_NS(Option)

} // namespace LibrarySort
