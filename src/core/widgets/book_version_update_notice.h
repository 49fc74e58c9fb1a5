#pragma once

#include "core/entities/book_version_update_event.h"
#include "core/localization/supported_locale.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class BookVersionEvents;

// Passes the registry's book-version events on to QML while it exists; events that arrive when
// no gate is mounted are not kept.
class BookVersionUpdateNotice : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    enum Kind { Updating, Unavailable };
    Q_ENUM(Kind)

    explicit BookVersionUpdateNotice(QObject* parent = nullptr);

    // Follows another coordinator instead (tests).
    void setCoordinator(BookVersionEvents* coordinator);

    // The toast text for an event in the given language.
    [[nodiscard]] static QString textFor(const BookVersionUpdateEvent& event,
                                         SupportedLocale locale);
    // The same for QML, in the language of its text table.
    Q_INVOKABLE [[nodiscard]] QString textFor(int kind, const QString& title,
                                              const QString& languageCode) const;

Q_SIGNALS:
    // kind: Kind; title: the book's own title.
    void notice(int kind, const QString& title);

private:
    void onEvent(const BookVersionUpdateEvent& event);

    QPointer<BookVersionEvents> m_coordinator;
};
