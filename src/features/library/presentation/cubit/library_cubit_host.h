#pragma once

#include "core/localization/supported_locale.h"
#include "library_cubit.h"

#include <QObject>
#include <QQmlEngine>
#include <QTimer>

#include <memory>

// Gives the library screen its own LibraryCubit: the screen declares one host, which takes a new
// cubit from the registry, owns it and closes it when the screen goes away. Texts the screen
// shows are made here in the interface language the screen sets (`language`).
class LibraryCubitHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LibraryCubit* cubit READ cubit CONSTANT)
    // Whose cover files the cards show: the signed-in account's id, or "guest".
    Q_PROPERTY(QString userId READ userId CONSTANT)
    // "en" or "ar": the language of the cards' titles and status and of the sync line.
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    // "Last synced 5m ago", moved on while the line is on view; empty before a first sync.
    Q_PROPERTY(QString syncedText READ syncedText NOTIFY syncedTextChanged)
    // Whether the screen is on view (the screen binds its `visible`). The sync line's clock runs
    // only while the line can be seen, and the line is brought up to date when it is seen again.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(bool syncClockRunning READ syncClockRunning NOTIFY syncClockRunningChanged)
    // The filter chips' tags; changes only when the tags do, not on every download update, so
    // the chips are not made again.
    Q_PROPERTY(QStringList tags READ tags NOTIFY tagsChanged)
    // What each chip of `tags` says, in the interface language ("All Books" translated).
    Q_PROPERTY(QStringList tagLabels READ tagLabels NOTIFY tagLabelsChanged)
    // The loading skeleton's cards and sync line.
    Q_PROPERTY(LibraryBooksModel* placeholderBooks READ placeholderBooks CONSTANT)
    Q_PROPERTY(QString placeholderSyncedText READ placeholderSyncedText NOTIFY languageChanged)
public:
    explicit LibraryCubitHost(QObject* parent = nullptr);
    ~LibraryCubitHost() override;

    [[nodiscard]] LibraryCubit* cubit() const { return m_cubit.get(); }
    [[nodiscard]] QString userId() const { return m_userId; }
    [[nodiscard]] QString language() const { return SupportedLocales::name(m_locale); }
    void setLanguage(const QString& language);
    [[nodiscard]] QString syncedText() const { return m_syncedText; }
    [[nodiscard]] bool shown() const { return m_shown; }
    void setShown(bool shown);
    [[nodiscard]] bool syncClockRunning() const { return m_clock.isActive(); }
    [[nodiscard]] QStringList tags() const { return m_tags; }
    [[nodiscard]] QStringList tagLabels() const;
    [[nodiscard]] LibraryBooksModel* placeholderBooks() { return &m_placeholders; }
    [[nodiscard]] QString placeholderSyncedText() const;

Q_SIGNALS:
    void languageChanged();
    void syncedTextChanged();
    void shownChanged();
    void syncClockRunningChanged();
    void tagsChanged();
    void tagLabelsChanged();

private:
    void takeState();
    void updateSyncedText();
    void updateSyncClock();

    std::unique_ptr<LibraryCubit> m_cubit;
    QString m_userId;
    SupportedLocale m_locale = SupportedLocale::en;
    QString m_syncedText;
    QStringList m_tags;
    bool m_shown = false;
    QTimer m_clock;
    LibraryBooksModel m_placeholders;
};
