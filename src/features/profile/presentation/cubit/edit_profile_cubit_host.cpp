/*
 * Builds the QML-facing wrapper around EditProfileCubit. The default constructor asks
 * ServiceRegistry for the current session's account and creates a cubit only when one exists, so
 * every forwarding method and getter checks for a missing cubit. takeState runs on each cubit
 * stateChanged and on a language change. It turns field error values into display text, emits
 * errorsChanged only when that text map changes, always re-emits stateChanged, and emits saved
 * once per move into Success.
 */
#include "features/profile/presentation/cubit/edit_profile_cubit_host.h"

#include "core/di/service_registry.h"
#include "core/localization/app_localizations.h"
#include "core/services/current_session_service.h"
#include "core/utils/fire_and_forget.h"

namespace {

std::unique_ptr<EditProfileCubit> cubitForCurrentAccount() {
    auto& registry = ServiceRegistry::instance();
    const auto& account = registry.get<CurrentSessionService>()->currentAccount();
    // No signed-in account gives a null cubit, which hasAccount reports as false.
    if (!account) {
        return nullptr;
    }
    return registry.create<EditProfileCubit, UserAccountEntity>(*account);
}

// Client error key → text key.
const QHash<QString, QString>& clientErrorTexts() {
    static const QHash<QString, QString> texts{
        {EditProfileCubit::nameRequired, QStringLiteral("editProfileNameRequired")},
        {EditProfileCubit::usernameRequired, QStringLiteral("editProfileUsernameRequired")},
        {EditProfileCubit::emailRequired, QStringLiteral("editProfileEmailRequired")},
        {EditProfileCubit::emailInvalid, QStringLiteral("editProfileEmailInvalid")},
        {EditProfileCubit::oldPasswordRequired, QStringLiteral("editProfileOldPasswordRequired")},
        {EditProfileCubit::passwordTooShort, QStringLiteral("editProfilePasswordTooShort")},
        {EditProfileCubit::passwordMismatch, QStringLiteral("editProfilePasswordMismatch")},
    };
    return texts;
}

} // namespace

EditProfileCubitHost::EditProfileCubitHost(QObject* parent)
    : EditProfileCubitHost(cubitForCurrentAccount(), parent) {}

EditProfileCubitHost::EditProfileCubitHost(std::unique_ptr<EditProfileCubit> cubit, QObject* parent)
    : QObject(parent)
    , m_cubit(std::move(cubit)) {
    if (m_cubit) {
        // The opening values are copied once, so the initial* properties stay fixed while the form
        // changes.
        m_initial = m_cubit->state();
        connect(m_cubit.get(), &EditProfileCubit::stateChanged, this,
                &EditProfileCubitHost::takeState);
    }
}

EditProfileCubitHost::~EditProfileCubitHost() {
    // Closing first stops the cubit from emitting, and a pending submit sees m_closed and skips
    // its UI update.
    if (m_cubit) {
        m_cubit->close();
    }
}

void EditProfileCubitHost::setLanguage(const QString& language) {
    const SupportedLocale locale = SupportedLocales::fromStorage(language);
    // An unchanged locale returns early; otherwise takeState reruns so the current errors are
    // translated again.
    if (locale == m_locale) {
        return;
    }
    m_locale = locale;
    Q_EMIT languageChanged();
    takeState();
}

QString EditProfileCubitHost::errorText(const QString& value, SupportedLocale locale) {
    const auto it = clientErrorTexts().constFind(value);
    if (it == clientErrorTexts().constEnd()) {
        // A value that is not a client error key is a server message and is shown unchanged.
        return value;
    }
    return AppLocalizations::forLocale(locale)->text(*it);
}

void EditProfileCubitHost::takeState() {
    if (!m_cubit) {
        return;
    }
    const EditProfileState& state = m_cubit->state();
    QVariantMap errors;
    for (auto it = state.fieldErrors.constBegin(); it != state.fieldErrors.constEnd(); ++it) {
        errors.insert(it.key(), errorText(it.value(), m_locale));
    }
    // Compared as a whole map: typing in a field that has no error leaves the map equal and sends
    // no errorsChanged.
    if (errors != m_errors) {
        m_errors = errors;
        Q_EMIT errorsChanged();
    }
    Q_EMIT stateChanged();
    // Tracking the last status makes saved fire on entering Success, not on later emissions while
    // still in Success.
    if (state.status != m_lastStatus) {
        m_lastStatus = state.status;
        if (state.status == EditProfileStatus::Kind::Success) {
            Q_EMIT saved();
        }
    }
}

EditProfileStatus::Kind EditProfileCubitHost::status() const {
    return m_cubit ? m_cubit->state().status : EditProfileStatus::Kind::Editing;
}

bool EditProfileCubitHost::hasGeneralError() const {
    return m_cubit && m_cubit->state().generalError.has_value();
}

int EditProfileCubitHost::generalErrorKind() const {
    // 0 when there is no banner error; otherwise the FailureKind as an int.
    return hasGeneralError() ? int(m_cubit->state().generalError->kind) : 0;
}

QString EditProfileCubitHost::generalErrorMessage() const {
    return hasGeneralError() ? m_cubit->state().generalError->message : QString();
}

void EditProfileCubitHost::nameChanged(const QString& text) {
    if (m_cubit) {
        m_cubit->nameChanged(text);
    }
}
void EditProfileCubitHost::usernameChanged(const QString& text) {
    if (m_cubit) {
        m_cubit->usernameChanged(text);
    }
}
void EditProfileCubitHost::emailChanged(const QString& text) {
    if (m_cubit) {
        m_cubit->emailChanged(text);
    }
}
void EditProfileCubitHost::oldPasswordChanged(const QString& text) {
    if (m_cubit) {
        m_cubit->oldPasswordChanged(text);
    }
}
void EditProfileCubitHost::passwordChanged(const QString& text) {
    if (m_cubit) {
        m_cubit->passwordChanged(text);
    }
}
void EditProfileCubitHost::confirmPasswordChanged(const QString& text) {
    if (m_cubit) {
        m_cubit->confirmPasswordChanged(text);
    }
}

void EditProfileCubitHost::submit() {
    if (m_cubit) {
        // The task runs detached; fireAndForget gets the log tag and a description of the action.
        fireAndForget(m_cubit->submit(), QStringLiteral("PROFILE/edit-cubit"),
                      QStringLiteral("Saving the profile"));
    }
}
