#pragma once

#include "core/entities/book_version_update_event.h"

#include <QObject>

// Where notices about new versions of installed books come from (the library's update
// coordinator publishes them), so the notice over every screen needs no feature of its own.
class BookVersionEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void event(const BookVersionUpdateEvent& event);
};
