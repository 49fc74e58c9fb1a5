#pragma once

#include "core/widgets/book_card_facts.h"

#include <QObject>
#include <QQmlEngine>

// The enumerations of the home screen's state, named from QML as HomeStatus.Success and so on.
namespace HomeStatus {
Q_NAMESPACE
QML_NAMED_ELEMENT(HomeStatus)

enum class Kind {
    Initial, // nothing loaded yet
    Loading, // an overview is being built
    Success, // overview available
    Error,   // the overview could not be built
};
Q_ENUM_NS(Kind)

enum class ConnectivityBanner {
    None,    // online, nothing to tell
    Offline, // the connection is lost: only downloaded books can be used
    Syncing, // the connection is back; cleared two seconds later
};
Q_ENUM_NS(ConnectivityBanner)

// What a tap on a book asks of the screen: the same actions as every book card's
// (BookCardStatus.OpenReader and so on).
using BookAction = BookCardStatus::Action;

} // namespace HomeStatus
