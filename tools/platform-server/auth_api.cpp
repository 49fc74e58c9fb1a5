// Sign-in, sign-out, registration with e-mail codes, and the password reset flow.
#include "api_support.h"

using Api::field;
using JsonSupport::str;
using Purpose = ServerState::CodePurpose;

namespace {

// Answer texts reused across handlers so the same situation reads the same in every route;
// wrongCode covers both a mistyped and an expired code, because takeCode only reports success or
// failure.
const QString inactiveMessage =
    QStringLiteral("Your account is inactive. Please verify your email.");
const QString unknownAccount = QStringLiteral("We could not find an account with that email.");
const QString wrongCode = QStringLiteral("The verification code is invalid or has expired.");
const QString notAnEmail = QStringLiteral("The email must be a valid email address.");

// The sign-up code requests name the account by its e-mail address only, as the contract says;
// a user name is refused like any other text that is not an address.
Account* accountByEmail(ServerState& state, const QString& text) {
    const QString email = text.trimmed();
    if (!email.contains(QLatin1Char('@'))) {
        return nullptr;
    }
    Account* account = state.accountByLogin(email);
    return account && account->email.compare(email, Qt::CaseInsensitive) == 0 ? account : nullptr;
}

// Builds the same field-error answer a failed registration check gives, naming the email field.
HttpResponse notAnEmailAnswer() {
    Api::FieldErrors errors;
    errors.add("email", notAnEmail);
    return errors.response();
}

// Token and user as the sign-in answer carries them, in the shape asked for by a fault.
HttpResponse sessionAnswer(const ApiContext& context, const ServerState& state,
                           const Account& account, const QString& token, const QString& message) {
    // The nested user record is built in the same shape, so a shape fault changes both levels
    // together.
    const Json user = Api::user(state, account, context.shape);
    // access_token gives {access_token, account}, flat_data puts api_token beside the user's own
    // keys, and any other shape gives {token, user}.
    if (context.shape == QLatin1String("access_token")) {
        return Api::ok(context, Json{{"access_token", str(token)}, {"account", user}}, message);
    }
    if (context.shape == QLatin1String("flat_data")) {
        Json data{{"api_token", str(token)}};
        data.update(user);
        return Api::ok(context, data, message);
    }
    return Api::ok(context, Json{{"token", str(token)}, {"user", user}}, message);
}

HttpResponse login(ApiContext& context, ServerState& state) {
    // An empty login key falls back to the email key, so clients that send only email can still
    // sign in.
    QString login = field(context.body, "login");
    if (login.isEmpty()) {
        login = field(context.body, "email");
    }
    const QString password = JsonSupport::text(context.body, "password");
    // Both missing fields are collected before answering, so one response lists every problem.
    Api::FieldErrors errors;
    if (login.isEmpty()) {
        errors.add("login", QStringLiteral("The login field is required."));
    }
    if (password.isEmpty()) {
        errors.add("password", QStringLiteral("The password field is required."));
    }
    if (!errors.isEmpty()) {
        return errors.response();
    }
    Account* account = state.accountByLogin(login);
    // An unknown login and a wrong password get the same 401 text.
    if (!account || !ServerState::passwordMatches(*account, password)) {
        return Api::fail(401, QStringLiteral("Invalid credentials"));
    }
    // The verified check comes after the password check, so the inactive message reaches only
    // callers who gave correct credentials.
    if (!account->verified) {
        return Api::fail(403, inactiveMessage);
    }
    // A sign-in with the other role still succeeds: the client compares the type itself.
    return sessionAnswer(context, state, *account, state.issueToken(account->id),
                         QStringLiteral("Signed in successfully."));
}

HttpResponse registerAccount(ApiContext& context, ServerState& state) {
    const Json& body = context.body;
    // The draft is filled from the body before any validation; verified starts false and is set
    // only by verifySignup.
    Account account;
    account.name = field(body, "name");
    account.email = field(body, "email");
    account.username = field(body, "username");
    account.type = field(body, "type");
    account.verified = false;
    account.countryId = JsonSupport::integer(body, "country_id");
    account.cityId = JsonSupport::integer(body, "city_id");
    account.regionId = JsonSupport::integer(body, "region_id");
    account.schoolId = JsonSupport::integer(body, "school_id");
    const QString password = JsonSupport::text(body, "password");
    const QString accessCode = field(body, "code");
    // The access code is optional: an empty field means none, while a non-empty one that
    // state.accessCode cannot find is reported below.
    AccessCode* code = accessCode.isEmpty() ? nullptr : state.accessCode(accessCode);

    Api::FieldErrors errors;
    if (account.name.isEmpty()) {
        errors.add("name", QStringLiteral("The name field is required."));
    }
    if (account.email.isEmpty()) {
        errors.add("email", QStringLiteral("The email field is required."));
    } else if (!account.email.contains(QLatin1Char('@'))) {
        errors.add("email", QStringLiteral("The email must be a valid email address."));
    } else if (state.emailTaken(account.email)) {
        errors.add("email", QStringLiteral("The email has already been taken."));
    }
    if (account.username.isEmpty()) {
        errors.add("username", QStringLiteral("The username field is required."));
    } else if (state.usernameTaken(account.username)) {
        errors.add("username", QStringLiteral("The username has already been taken."));
    }
    // Length counts QString characters, so a seven-character password fails and an eight-character
    // one passes.
    if (password.size() < 8) {
        errors.add("password", QStringLiteral("The password must be at least 8 characters."));
    }
    if (JsonSupport::text(body, "password_confirmation") != password) {
        errors.add("password_confirmation",
                   QStringLiteral("The password confirmation does not match."));
    }
    // Only the two literal role names pass, and case matters, so "Student" is refused.
    if (account.type != QLatin1String("student") && account.type != QLatin1String("teacher")) {
        errors.add("type", QStringLiteral("The selected type is invalid."));
    }
    if (!accessCode.isEmpty() && !code) {
        errors.add("code", QStringLiteral("Invalid access code."));
    } else if (code && code->used) {
        errors.add("code", QStringLiteral("This access code has already been used."));
    }
    // Every check runs before anything changes, so a refused registration neither spends the
    // access code nor creates an account.
    if (!errors.isEmpty()) {
        return errors.response();
    }
    // The code is spent and its book added to the draft before the account is stored, so the new
    // account already owns the book.
    if (code) {
        code->used = true;
        account.bookIds.append(code->bookId);
    }
    // The answer is built from the record createAccount returns, not the local draft; the signup
    // code sent here is the one verifySignup later takes.
    const Account& created = state.createAccount(account, password);
    state.sendCode(created, Purpose::signup);
    return Api::ok(
        context, Json{{"user", Api::user(state, created, context.shape)}},
        QStringLiteral("Account created. We sent a verification code to %1.").arg(created.email));
}

HttpResponse verifySignup(ApiContext& context, ServerState& state) {
    // An address without '@' gets a field error on email, while a well-formed one that matches
    // nobody gets the plain unknownAccount failure.
    if (!field(context.body, "email").contains(QLatin1Char('@'))) {
        return notAnEmailAnswer();
    }
    Account* account = accountByEmail(state, field(context.body, "email"));
    if (!account) {
        return Api::fail(422, unknownAccount);
    }
    // When the code is refused, an already verified account gets its own message instead of
    // wrongCode.
    if (!state.takeCode(*account, Purpose::signup, Api::code(context.body, "otp"))) {
        return Api::fail(422, account->verified
                                  ? QStringLiteral("This account is already verified.")
                                  : wrongCode);
    }
    // The account turns verified only after its code is taken, and a token is issued at once, so
    // the client is signed in without a separate login.
    account->verified = true;
    return sessionAnswer(context, state, *account, state.issueToken(account->id),
                         QStringLiteral("Your account has been verified."));
}

HttpResponse resendCode(ApiContext& context, ServerState& state) {
    if (!field(context.body, "email").contains(QLatin1Char('@'))) {
        return notAnEmailAnswer();
    }
    Account* account = accountByEmail(state, field(context.body, "email"));
    if (!account) {
        return Api::fail(422, unknownAccount);
    }
    // A verified account gets no new code.
    if (account->verified) {
        return Api::fail(422, QStringLiteral("This account is already verified."));
    }
    state.sendCode(*account, Purpose::signup);
    return Api::ok(context, nullptr,
                   QStringLiteral("We sent a new code to %1.").arg(account->email));
}

HttpResponse forgetPassword(ApiContext& context, ServerState& state) {
    // The reset request looks the account up with accountByLogin directly, without the '@' test
    // that the sign-up code requests apply.
    Account* account = state.accountByLogin(field(context.body, "email"));
    if (!account) {
        Api::FieldErrors errors;
        errors.add("email", unknownAccount);
        return errors.response();
    }
    // Any earlier verified reset is cancelled, so newPassword needs the code sent now to be
    // verified first.
    state.resetVerified.remove(account->id);
    state.sendCode(*account, Purpose::passwordReset);
    return Api::ok(context, nullptr,
                   QStringLiteral("We sent a reset code to %1.").arg(account->email));
}

HttpResponse verifyForgetPassword(ApiContext& context, ServerState& state) {
    // An unknown email and a refused code get the same wrongCode answer.
    Account* account = state.accountByLogin(field(context.body, "email"));
    if (!account ||
        !state.takeCode(*account, Purpose::passwordReset, Api::code(context.body, "otp"))) {
        return Api::fail(422, wrongCode);
    }
    // This mark is the only link between a verified code and newPassword; it lasts until a
    // password is set or a new reset is requested.
    state.resetVerified.insert(account->id);
    return Api::ok(context, nullptr, QStringLiteral("Code verified. Choose a new password."));
}

HttpResponse newPassword(ApiContext& context, ServerState& state) {
    Account* account = state.accountByLogin(field(context.body, "email"));
    // Without a mark from verifyForgetPassword the request is refused before the password is even
    // checked.
    if (!account || !state.resetVerified.contains(account->id)) {
        return Api::fail(422, QStringLiteral("Please verify the reset code first."));
    }
    const QString password = JsonSupport::text(context.body, "password");
    Api::FieldErrors errors;
    // Same rules as registration: at least 8 characters and a matching confirmation.
    if (password.size() < 8) {
        errors.add("password", QStringLiteral("The password must be at least 8 characters."));
    }
    if (JsonSupport::text(context.body, "password_confirmation") != password) {
        errors.add("password_confirmation",
                   QStringLiteral("The password confirmation does not match."));
    }
    if (!errors.isEmpty()) {
        return errors.response();
    }
    state.setPassword(*account, password);
    // The mark is cleared after use, so setting another password needs a fresh code.
    state.resetVerified.remove(account->id);
    // Sessions opened with the old password end with it.
    state.revokeTokensOf(account->id);
    return Api::ok(context, nullptr, QStringLiteral("Your password has been reset."));
}

} // namespace

void addAuthRoutes(ApiRouter& router, ServerState& state) {
    // bind turns a two-argument handler into the router's one-argument callable; state is captured
    // by reference and must outlive the router.
    const auto bind = [&state](HttpResponse (*handler)(ApiContext&, ServerState&)) {
        return [&state, handler](ApiContext& context) { return handler(context, state); };
    };
    router.add("POST", QStringLiteral("/api/auth/login"), Access::open, bind(login));
    // Logout is the only auth route that needs a signed-in caller; it revokes the token this
    // request carried.
    router.add("POST", QStringLiteral("/api/auth/logout"), Access::signedIn,
               [&state](ApiContext& context) {
                   state.revokeToken(context.token);
                   return Api::ok(context, nullptr, QStringLiteral("Signed out."));
               });
    router.add("POST", QStringLiteral("/api/auth/register"), Access::open, bind(registerAccount));
    router.add("POST", QStringLiteral("/api/auth/verify"), Access::open, bind(verifySignup));
    router.add("POST", QStringLiteral("/api/auth/resend-code"), Access::open, bind(resendCode));
    router.add("POST", QStringLiteral("/api/auth/forget-password"), Access::open,
               bind(forgetPassword));
    router.add("POST", QStringLiteral("/api/auth/verify-forget-password"), Access::open,
               bind(verifyForgetPassword));
    router.add("POST", QStringLiteral("/api/auth/new-password"), Access::open, bind(newPassword));
}
