/*
 * Fakes for driving LoginCubit without a server: the auth and offline repositories record every
 * call and answer with results the test sets as public fields, connectivity answers from a flag,
 * and LoginHarness wires them into a cubit the same way for each test. A shared Gate lets a test
 * hold login, resend or register mid-call and check the cubit's state before the answer arrives.
 * Recorded calls stay on the fakes, so a test reads them after acting on the cubit.
 */
#pragma once

#include "core/services/connectivity/connectivity_service.h"
#include "core/services/current_session_service.h"
#include "core/services/storage/secure_token_storage.h"
#include "features/auth/domain/failures/auth_failures.h"
#include "features/auth/domain/repositories/auth_repository.h"
#include "features/auth/domain/repositories/offline_auth_repository.h"
#include "features/auth/domain/usecases/login_usecase.h"
#include "features/auth/domain/usecases/offline_login_usecase.h"
#include "features/auth/domain/usecases/resend_signup_otp_usecase.h"
#include "features/auth/domain/usecases/restore_session_usecase.h"
#include "features/auth/domain/usecases/verify_signup_otp_usecase.h"
#include "features/auth/presentation/cubit/login_cubit.h"

#include <QCoro/QCoroTimer>

#include <memory>

// Holds a fake's answer back until the test opens it, so a test can act while a call is out.
class Gate {
public:
    void open() { m_open = true; }
    // Polls every millisecond instead of waiting on a signal, so the waiting coroutine only
    // resumes while the event loop runs; if the gate is never opened, the held call never
    // finishes.
    QCoro::Task<> wait() {
        while (!m_open) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        }
    }

private:
    bool m_open = false;
};

// QCoro's promise moves from any non-const lvalue handed to co_return; fakes answer with a copy
// so that their configured answer stays for the next call.
template <class T> T copyOf(const T& value) {
    return value;
}

// Only id, role and name vary; mail and user name are fixed, so accounts built here differ only in
// those three.
inline UserAccountEntity account(const QString& id, UserRole role,
                                 const QString& name = QStringLiteral("Mona Adel")) {
    UserAccountEntity a;
    a.id = id;
    a.fullName = name;
    a.email = QStringLiteral("mona@tallowmere.test");
    a.username = QStringLiteral("mona.adel");
    a.role = role;
    return a;
}

struct LoginCall {
    UserRole role;
    QString login;
    QString password;
    bool rememberMe;
};

// Online sign-in, code verification and resend answer what the test put in.
class FakeAuthRepository : public AuthRepository {
public:
    QCoro::Task<ApiResult<UserAccountEntity>> login(UserRole role, QString login, QString password,
                                                    bool rememberMe) override {
        // The call is recorded before the gate, so a test sees it while the answer is still held.
        loginCalls.push_back({role, login, password, rememberMe});
        if (gate) {
            co_await gate->wait();
        }
        co_return copyOf(loginResult);
    }
    QCoro::Task<> logout() override { co_return; }
    QCoro::Task<std::optional<UserAccountEntity>> restoreSession() override {
        ++restoreCalls;
        // restoreCalls is counted before the throw, so a failed restore still shows as an attempt.
        if (restoreFails) {
            throw SecureStorageError("keyring locked");
        }
        co_return copyOf(restored);
    }
    // Returns whatever the test stored, default-constructed unless set.
    [[nodiscard]] SignInStorageStatus lastSignInStorage() const override { return storage; }
    [[nodiscard]] bool lastRestoreWasExpired() const override { return false; }
    QCoro::Task<ApiResult<UserAccountEntity>>
    verifySignupOtp(RegistrationDataEntity data, QString code, bool rememberSession) override {
        verifyCalls.push_back({data, code});
        verifyRemembered.push_back(rememberSession);
        co_return copyOf(verifyResult);
    }
    QCoro::Task<ApiResult<QString>> resendSignupOtp(QString email) override {
        resendEmails.push_back(email);
        if (gate) {
            co_await gate->wait();
        }
        co_return copyOf(resendResult);
    }

    QCoro::Task<ApiResult<UserAccountEntity>>
    registerAccount(RegistrationDataEntity data) override {
        registerCalls.push_back(data);
        if (gate) {
            co_await gate->wait();
        }
        co_return copyOf(registerResult);
    }

    // Each result starts as a successful student account with id 1, so a test only sets the
    // outcome it is checking.
    ApiResult<UserAccountEntity> registerResult =
        ApiResult<UserAccountEntity>::success(account(QStringLiteral("1"), UserRole::student));
    std::vector<RegistrationDataEntity> registerCalls;
    ApiResult<UserAccountEntity> loginResult =
        ApiResult<UserAccountEntity>::success(account(QStringLiteral("1"), UserRole::student));
    ApiResult<UserAccountEntity> verifyResult =
        ApiResult<UserAccountEntity>::success(account(QStringLiteral("1"), UserRole::student));
    ApiResult<QString> resendResult = ApiResult<QString>::success(QStringLiteral("sent"));
    std::optional<UserAccountEntity> restored;
    bool restoreFails = false;
    SignInStorageStatus storage;
    // Null means every call answers at once.
    std::shared_ptr<Gate> gate;

    std::vector<LoginCall> loginCalls;
    std::vector<std::pair<RegistrationDataEntity, QString>> verifyCalls;
    std::vector<bool> verifyRemembered;
    QStringList resendEmails;
    int restoreCalls = 0;
};

class FakeOfflineAuthRepository : public OfflineAuthRepository {
public:
    QCoro::Task<ApiResult<UserAccountEntity>> loginOffline(UserRole role, QString login,
                                                           QString password) override {
        // Offline sign-in has no remember flag, so false is stored in its place.
        calls.push_back({role, login, password, false});
        co_return copyOf(result);
    }
    QCoro::Task<ApiResult<UserAccountEntity>> reauthenticate() override {
        // Always fails, whatever the fields hold.
        co_return ApiResult<UserAccountEntity>::failure(OfflineCredentialsUnavailableFailure());
    }
    [[nodiscard]] bool needsReauthentication() const override { return false; }
    QCoro::Task<bool> hasSavedCredentials() override { co_return copyOf(hasSaved); }

    ApiResult<UserAccountEntity> result =
        ApiResult<UserAccountEntity>::failure(OfflineCredentialsUnavailableFailure());
    bool hasSaved = false;
    std::vector<LoginCall> calls;
};

// Online or not, as the test says; never asks the OS or the server.
class FakeConnectivity : public ConnectivityService {
public:
    // The base gets a fake status source and a reachability check that reports true, but isOnline
    // is overridden and answers from online alone.
    FakeConnectivity()
        : ConnectivityService(std::make_shared<FakeNetworkStatusSource>(),
                              []() -> QCoro::Task<bool> { co_return true; }) {}
    QCoro::Task<bool> isOnline() override { co_return online; }
    bool online = true;
};

// A cubit over the fakes, built as the registry builds it.
struct LoginHarness {
    std::shared_ptr<FakeAuthRepository> auth = std::make_shared<FakeAuthRepository>();
    std::shared_ptr<FakeOfflineAuthRepository> offline =
        std::make_shared<FakeOfflineAuthRepository>();
    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
    std::shared_ptr<CurrentSessionService> session = std::make_shared<CurrentSessionService>();

    // Each call builds a new cubit over the same fakes, and the one auth repository backs four use
    // cases, so calls from all of them land in the same lists.
    [[nodiscard]] std::unique_ptr<LoginCubit> makeCubit() const {
        return std::make_unique<LoginCubit>(
            std::make_shared<LoginUseCase>(auth), std::make_shared<RestoreSessionUseCase>(auth),
            connectivity, session, std::make_shared<VerifySignupOtpUseCase>(auth),
            std::make_shared<ResendSignupOtpUseCase>(auth),
            std::make_shared<OfflineLoginUseCase>(offline));
    }
};
