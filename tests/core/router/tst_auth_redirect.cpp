/*
 * Tests routing in the app: the pure rule authRedirect(signedIn, path, role query), the Routes
 * path builders, AppRouter::roleOf, the pattern matcher, and an AppRouter driven by a
 * CurrentSessionService. The rule returns an optional target, where empty means the path may stay.
 * The router test shows that a change of the session re-applies the rule to the current location
 * at once. It also shows that push and pop stack full-window screens over the current branch, and
 * that the branches are switched by index.
 */
#include "core/router/app_router.h"
#include "core/router/auth_redirect.h"
#include "core/router/routes.h"
#include "core/services/current_session_service.h"

#include <QSignalSpy>
#include <QTest>

class TestAuthRedirect : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void redirectRule_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("role");     // "<none>" for an absent query
        QTest::addColumn<QString>("expected"); // "" for no redirect
        // The rows pin the rule: signed out, private paths go to /welcome; /login stays only with
        // the exact role "student", so "admin", "Teacher" and no role all redirect;
        // /forgot-password stays whatever the role; signed in, /login and /welcome go to /home
        // while /register and /library stay.
        QTest::newRow("splash is never redirected") << false << "/splash"
                                                    << "<none>"
                                                    << "";
        QTest::newRow("signed out private") << false << "/home"
                                            << "<none>"
                                            << "/welcome";
        QTest::newRow("signed out reader") << false << "/reader/7"
                                           << "<none>"
                                           << "/welcome";
        QTest::newRow("signed out login student") << false << "/login"
                                                  << "student"
                                                  << "";
        QTest::newRow("login without role") << false << "/login"
                                            << "<none>"
                                            << "/welcome";
        QTest::newRow("login admin") << false << "/login"
                                     << "admin"
                                     << "/welcome";
        QTest::newRow("login capital Teacher") << false << "/login"
                                               << "Teacher"
                                               << "/welcome";
        QTest::newRow("register without role") << false << "/register"
                                               << "<none>"
                                               << "/welcome";
        QTest::newRow("forgot password any role") << false << "/forgot-password"
                                                  << "x"
                                                  << "";
        QTest::newRow("signed in login") << true << "/login"
                                         << "teacher"
                                         << "/home";
        QTest::newRow("signed in welcome") << true << "/welcome"
                                           << "<none>"
                                           << "/home";
        QTest::newRow("signed in register") << true << "/register"
                                            << "student"
                                            << "";
        QTest::newRow("signed in library") << true << "/library"
                                           << "<none>"
                                           << "";
    }
    void redirectRule() {
        QFETCH(bool, signedIn);
        QFETCH(QString, path);
        QFETCH(QString, role);
        QFETCH(QString, expected);
        const auto query = role == "<none>" ? std::nullopt : std::optional<QString>(role);
        // No redirect maps to an empty string, which matches the "" rows.
        QCOMPARE(authRedirect(signedIn, path, query).value_or(QString()), expected);
    }

    void pathBuilders() {
        // Each builder appends the role's lowercase name as the "role" query.
        QCOMPARE(Routes::loginPath(UserRole::teacher), QStringLiteral("/login?role=teacher"));
        QCOMPARE(Routes::forgotPasswordPath(UserRole::student),
                 QStringLiteral("/forgot-password?role=student"));
        QCOMPARE(Routes::registerPath(UserRole::student), QStringLiteral("/register?role=student"));
        // The screens read the role back from the query; anything but a role's name is a
        // student's.
        QCOMPARE(AppRouter::roleOf({{"role", "teacher"}}), QStringLiteral("teacher"));
        QCOMPARE(AppRouter::roleOf({{"role", "student"}}), QStringLiteral("student"));
        QCOMPARE(AppRouter::roleOf({{"role", "Teacher"}}), QStringLiteral("student"));
        QCOMPARE(AppRouter::roleOf({}), QStringLiteral("student"));
    }

    void patternMatching() {
        // A ":bookId" segment captures one path segment, and the segment counts must match
        // exactly: "/reader" is too short and "/register/success" too long.
        QCOMPARE(matchRoutePattern("/reader/:bookId", "/reader/42").value().value("bookId"), "42");
        QVERIFY(!matchRoutePattern("/reader/:bookId", "/reader").has_value());
        QVERIFY(!matchRoutePattern("/register", "/register/success").has_value());
    }

    void routerFollowsSessionAndKeepsBranches() {
        CurrentSessionService session;
        AppRouter router(&session);
        // A new router starts on /splash, which the rule never redirects.
        QCOMPARE(router.location(), QStringLiteral("/splash"));

        // Signed out, the private /library ends at /welcome.
        router.go("/library");
        QCOMPARE(router.location(), QStringLiteral("/welcome"));
        router.go("/login?role=teacher");
        QCOMPARE(router.location(), QStringLiteral("/login?role=teacher"));
        // While signed out, an unknown path also ends at /welcome.
        router.go("/no/such/page");
        QCOMPARE(router.location(), QStringLiteral("/welcome"));

        // Setting the account alone moves the router: /welcome signed in redirects to /home.
        session.setCurrentAccount(UserAccountEntity{.id = "1"});
        QCOMPARE(router.location(), QStringLiteral("/home"));
        router.go("/library");
        QCOMPARE(router.location(), QStringLiteral("/library"));
        // /library is branch 1 at depth 1; goBranch(0) below shows that /home is branch 0.
        QCOMPARE(router.branchIndex(), 1);
        QCOMPARE(router.depth(), 1);

        // A full-window screen covers the shell; popping it shows the branch again.
        router.push("/reader/abc");
        // push adds a level over the branch instead of replacing it.
        QCOMPARE(router.depth(), 2);
        QCOMPARE(router.location(), QStringLiteral("/reader/abc"));
        router.pop();
        QCOMPARE(router.location(), QStringLiteral("/library"));

        router.goBranch(0);
        QCOMPARE(router.location(), QStringLiteral("/home"));
        // Switching back to branch 1 shows /library again.
        router.goBranch(1);
        QCOMPARE(router.location(), QStringLiteral("/library"));

        // Signing out while a private screen is shown lands on the welcome screen.
        session.expire();
        QCOMPARE(router.location(), QStringLiteral("/welcome"));
        // Signing out also drops any pushed levels, leaving depth 1.
        QCOMPARE(router.depth(), 1);
    }
};

// No window is needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestAuthRedirect)
#include "tst_auth_redirect.moc"
