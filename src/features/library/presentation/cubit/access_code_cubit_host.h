#pragma once

#include "access_code_cubit.h"
#include "core/localization/supported_locale.h"

#include <QObject>
#include <QQmlEngine>

#include <memory>

// Gives one opening of the add-a-book-code sheet its own AccessCodeCubit: the sheet makes a host
// when it opens and destroys it when it closes; the host owns the cubit and closes it.
class AccessCodeCubitHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AccessCodeCubit* cubit READ cubit CONSTANT)
    // "en" or "ar": the language of the messages below.
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    // After a redemption: "… added to your library", with the book's title when the answer named
    // the book.
    Q_PROPERTY(QString successMessage READ successMessage NOTIFY successMessageChanged)
public:
    explicit AccessCodeCubitHost(QObject* parent = nullptr);
    ~AccessCodeCubitHost() override;

    [[nodiscard]] AccessCodeCubit* cubit() const { return m_cubit.get(); }
    [[nodiscard]] QString language() const { return SupportedLocales::name(m_locale); }
    void setLanguage(const QString& language);
    [[nodiscard]] QString successMessage() const;

    // The message for a redeemed code in a language (tests read it here).
    [[nodiscard]] static QString successMessageFor(const AccessCodeState& state,
                                                   SupportedLocale locale);

Q_SIGNALS:
    void languageChanged();
    void successMessageChanged();

private:
    std::unique_ptr<AccessCodeCubit> m_cubit;
    SupportedLocale m_locale = SupportedLocale::en;
};
