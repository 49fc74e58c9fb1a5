#pragma once

#include "features/home/presentation/cubit/home_books_model.h"
#include "features/home/presentation/cubit/home_cubit.h"

#include <QObject>
#include <QQmlEngine>

#include <memory>

class CurrentSessionService;

// Gives the home screen its own HomeCubit and what the screen draws from its state. The screen
// declares one host; the host asks the registry for a new cubit, owns it and closes it when the
// screen goes away. It keeps the three book lists (and their loading placeholders) as models in
// the interface language set through `language`, and signs out until the profile screen offers
// it.
class HomeCubitHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(HomeCubit* cubit READ cubit CONSTANT)
    // "en" or "ar": the language of titles, page labels, sizes and the greeting.
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QString greeting READ greeting NOTIFY greetingChanged)
    Q_PROPERTY(HomeBooksModel* continueReading READ continueReading CONSTANT)
    Q_PROPERTY(HomeBooksModel* myBooks READ myBooks CONSTANT)
    Q_PROPERTY(HomeBooksModel* recentlyDownloaded READ recentlyDownloaded CONSTANT)
    // The same three lists with the placeholder books of the loading skeleton.
    Q_PROPERTY(HomeBooksModel* placeholderContinueReading READ placeholderContinueReading CONSTANT)
    Q_PROPERTY(HomeBooksModel* placeholderBooks READ placeholderBooks CONSTANT)
    Q_PROPERTY(HomeBooksModel* placeholderRecent READ placeholderRecent CONSTANT)
    Q_PROPERTY(QString placeholderGreeting READ placeholderGreeting NOTIFY languageChanged)
    // Whose cover files the cards show: the signed-in account's id, or "guest".
    Q_PROPERTY(QString userId READ userId CONSTANT)
    Q_PROPERTY(bool signingOut READ signingOut NOTIFY signingOutChanged)
public:
    explicit HomeCubitHost(QObject* parent = nullptr);
    // For tests: a cubit made elsewhere.
    HomeCubitHost(std::unique_ptr<HomeCubit> cubit, QString userId, QObject* parent = nullptr);
    ~HomeCubitHost() override;

    [[nodiscard]] HomeCubit* cubit() const { return m_cubit.get(); }
    [[nodiscard]] QString language() const { return SupportedLocales::name(m_locale); }
    void setLanguage(const QString& language);
    [[nodiscard]] QString greeting() const { return greetingFor(m_greetingName, m_locale); }
    [[nodiscard]] QString placeholderGreeting() const {
        return greetingFor(QStringLiteral("Skeleton"), m_locale);
    }
    [[nodiscard]] HomeBooksModel* continueReading() { return &m_continueReading; }
    [[nodiscard]] HomeBooksModel* myBooks() { return &m_myBooks; }
    [[nodiscard]] HomeBooksModel* recentlyDownloaded() { return &m_recent; }
    [[nodiscard]] HomeBooksModel* placeholderContinueReading() { return &m_placeholderContinue; }
    [[nodiscard]] HomeBooksModel* placeholderBooks() { return &m_placeholderBooks; }
    [[nodiscard]] HomeBooksModel* placeholderRecent() { return &m_placeholderRecent; }
    [[nodiscard]] QString userId() const { return m_userId; }
    [[nodiscard]] bool signingOut() const { return m_signingOut; }

    Q_INVOKABLE void signOut();

    // "Welcome, Mona!" with a first name, "Welcome!" without one.
    [[nodiscard]] static QString greetingFor(const QString& firstName, SupportedLocale locale);
    // The loading skeleton's book number `index`.
    [[nodiscard]] static BookEntity placeholderBook(int index);

Q_SIGNALS:
    void languageChanged();
    void greetingChanged();
    void signingOutChanged();

private:
    void takeState();
    [[nodiscard]] QList<HomeBooksModel*> models();

    std::unique_ptr<HomeCubit> m_cubit;
    std::shared_ptr<class LogoutUseCase> m_logout;
    QString m_userId;
    SupportedLocale m_locale = SupportedLocale::en;
    QString m_greetingName;
    bool m_signingOut = false;
    HomeBooksModel m_continueReading;
    HomeBooksModel m_myBooks;
    HomeBooksModel m_recent;
    HomeBooksModel m_placeholderContinue;
    HomeBooksModel m_placeholderBooks;
    HomeBooksModel m_placeholderRecent;
};
