/*
 * Resolves URL-style locations against the route table, runs the auth guard on them, and then
 * either replaces or pushes a page on the RouterPageModel stack, or shows a branch route inside
 * the shell page. Branch routes never get a stack row of their own: each of the three is
 * remembered in m_branchPages, and the shell row at the bottom of the stack hosts them. location()
 * reads the top page, or the current branch's page when the shell is on top. Row changes in the
 * model drive depthChanged, and each session change re-runs the guard on the page in front.
 */
#include "core/router/app_router.h"

#include "core/di/service_registry.h"
#include "core/enums/user_role.h"
#include "core/router/auth_redirect.h"
#include "core/services/current_session_service.h"

#include <QUrlQuery>

// The list is flat: a valid parent has no children, so only the root reports rows.
int RouterPageModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_pages.size());
}

QVariant RouterPageModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_pages.size()) {
        return {};
    }
    const RouterPage& page = m_pages.at(index.row());
    switch (role) {
    case PageIdRole:
        return page.pageId;
    case ScreenRole:
        return page.screen;
    case SourceRole:
        return page.source;
    case LocationRole:
        return page.location;
    case ParamsRole:
        return page.params;
    case QueryRole:
        return page.query;
    default:
        return {};
    }
}

// These names are what QML delegates read, so renaming one breaks every delegate that uses it.
QHash<int, QByteArray> RouterPageModel::roleNames() const {
    return {{PageIdRole, "pageId"},     {ScreenRole, "screen"}, {SourceRole, "source"},
            {LocationRole, "location"}, {ParamsRole, "params"}, {QueryRole, "query"}};
}

// The row is appended last, inside begin/endInsertRows, so views add one delegate and leave the
// ones below untouched.
void RouterPageModel::push(RouterPage page) {
    const int row = static_cast<int>(m_pages.size());
    beginInsertRows({}, row, row);
    m_pages.append(std::move(page));
    endInsertRows();
}

// On an empty stack this asks for -1 rows, which truncate ignores. With one page it asks for 0 and
// removes that page, so callers must guard against that.
void RouterPageModel::popTop() {
    truncate(static_cast<int>(m_pages.size()) - 1);
}

// Keeps the first `count` rows. A count outside 0..size-1 does nothing. For example, with 3 pages
// truncate(1) removes rows 1 and 2, and truncate(3) removes nothing.
void RouterPageModel::truncate(int count) {
    const int size = static_cast<int>(m_pages.size());
    if (count < 0 || count >= size) {
        return;
    }
    beginRemoveRows({}, count, size - 1);
    m_pages.resize(count);
    endRemoveRows();
}

// A reset rather than a removal plus an insertion, so every delegate is rebuilt and the stack ends
// up with exactly one page.
void RouterPageModel::replaceAll(RouterPage page) {
    beginResetModel();
    m_pages = {std::move(page)};
    endResetModel();
}

// Empty segments are dropped, so "/home/" and "home" both match "/home". For "/reader/:bookId" and
// "/reader/a%20b" the result is {bookId: "a b"}. Segment counts must be equal, and literal
// segments are compared case-sensitively.
std::optional<QVariantMap> matchRoutePattern(const QString& pattern, const QString& path) {
    const QStringList want = pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList have = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (want.size() != have.size()) {
        return std::nullopt;
    }
    QVariantMap params;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i].startsWith(QLatin1Char(':'))) {
            params.insert(want[i].mid(1), QUrl::fromPercentEncoding(have[i].toUtf8()));
        } else if (want[i] != have[i]) {
            return std::nullopt;
        }
    }
    return params;
}

AppRouter::AppRouter(CurrentSessionService* session, QObject* parent)
    : QObject(parent)
    , m_session(session) {
    for (const RouteDefinition& route : Routes::table()) {
        if (route.branch >= 0) {
            // makePage advances m_nextPageId, so the three branch pages take ids 1 to 3 in table
            // order and the splash page gets 4. Each branch starts at its own pattern, so goBranch
            // has a location before the branch is visited.
            m_branchPages[route.branch] = makePage(Resolved{&route, route.pattern, {}, {}}, false);
        }
    }
    connect(&m_pages, &QAbstractItemModel::rowsInserted, this, &AppRouter::depthChanged);
    connect(&m_pages, &QAbstractItemModel::rowsRemoved, this, &AppRouter::depthChanged);
    connect(&m_pages, &QAbstractItemModel::modelReset, this, &AppRouter::depthChanged);
    if (m_session) {
        connect(m_session, &CurrentSessionService::changed, this, &AppRouter::onSessionChanged);
    }
    // /splash is exempt from the guard, so the first page is always the splash screen.
    navigate(Routes::splash, false);
}

// The QML singleton is the registry's instance, not a new object. C++ ownership keeps the JS
// engine from deleting an object the registry holds.
AppRouter* AppRouter::create(QQmlEngine*, QJSEngine*) {
    auto router = ServiceRegistry::instance().get<AppRouter>();
    QJSEngine::setObjectOwnership(router.get(), QJSEngine::CppOwnership);
    return router.get();
}

QString AppRouter::location() const {
    const auto& pages = m_pages.pages();
    if (pages.isEmpty()) {
        return {};
    }
    const RouterPage& top = pages.last();
    return top.screen == shellScreen ? m_branchPages[m_branchIndex].location : top.location;
}

// One map per branch in index order. pageId and query are left out.
QVariantList AppRouter::branchPages() const {
    QVariantList list;
    for (const RouterPage& page : m_branchPages) {
        list.append(QVariantMap{{QStringLiteral("screen"), page.screen},
                                {QStringLiteral("source"), page.source},
                                {QStringLiteral("location"), page.location},
                                {QStringLiteral("params"), page.params}});
    }
    return list;
}

bool AppRouter::signedIn() const {
    return m_session && m_session->hasAccount();
}

AppRouter::Resolved AppRouter::resolve(const QString& location) const {
    const QUrl url(location);
    // A location with no path, such as "?role=student", is treated as "/". Duplicate query keys
    // overwrite each other, so the last one wins.
    const QString path = url.path().isEmpty() ? QStringLiteral("/") : url.path();
    QVariantMap query;
    for (const auto& item : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        query.insert(item.first, item.second);
    }
    // The first matching row wins, so the table order decides between overlapping patterns.
    for (const RouteDefinition& route : Routes::table()) {
        if (auto params = matchRoutePattern(route.pattern, path)) {
            return Resolved{&route, location, *params, query};
        }
    }
    return Resolved{nullptr, location, {}, query};
}

RouterPage AppRouter::makePage(const Resolved& resolved, bool shell) {
    RouterPage page;
    page.pageId = m_nextPageId++;
    // The shell page carries only screen and source. Its location stays empty, which is why
    // location() reads the branch page instead.
    if (shell) {
        page.screen = shellScreen;
        page.source = moduleRoot + QStringLiteral("core/router/AppNavShell.qml");
        return page;
    }
    page.screen = resolved.route->screen;
    page.source = moduleRoot + resolved.route->source;
    page.location = resolved.location;
    page.params = resolved.params;
    page.query = resolved.query;
    return page;
}

void AppRouter::navigate(const QString& requested, bool asPush) {
    QString target = requested;
    Resolved resolved = resolve(target);
    // Each pass starts by replacing an unknown target, so resolved.route is non-null once the loop
    // ends. At most maxRedirects (5) redirects are followed, and the last target is then shown
    // even if the guard would move it again. For example, a signed-out go("/library") is sent to
    // "/welcome", which the guard accepts, so the loop stops.
    for (int hop = 0;; ++hop) {
        if (!resolved.route) {
            // Unknown paths land where the guard would send the user anyway.
            target = signedIn() ? Routes::home : Routes::welcome;
            resolved = resolve(target);
        }
        const QString path = QUrl(target).path();
        const auto role = resolved.query.contains(QStringLiteral("role"))
                              ? std::optional<QString>(resolved.query.value("role").toString())
                              : std::nullopt;
        const auto redirect = authRedirect(signedIn(), path, role);
        if (!redirect || hop >= maxRedirects) {
            break;
        }
        target = *redirect;
        resolved = resolve(target);
    }

    // Captured so locationChanged fires only when the visible location really changes.
    const QString before = location();
    // Branch routes ignore asPush: push("/library") also lands in the shell rather than on top of
    // the stack.
    if (resolved.route->branch >= 0) {
        showBranchRoute(resolved, true);
    } else if (asPush) {
        m_pages.push(makePage(resolved, false));
    } else {
        m_pages.replaceAll(makePage(resolved, false));
    }
    if (location() != before) {
        Q_EMIT locationChanged();
    }
}

void AppRouter::showBranchRoute(const Resolved& resolved, bool keepShell) {
    const int branch = resolved.route->branch;
    const auto& pages = m_pages.pages();
    const bool hasShell = !pages.isEmpty() && pages.first().screen == shellScreen;
    // A page is rebuilt only for a new location, so revisiting the same location keeps the page's
    // id and its QML state.
    if (m_branchPages[branch].location != resolved.location) {
        m_branchPages[branch] = makePage(resolved, false);
    }
    m_branchIndex = branch;
    // The shell is looked for at the bottom of the stack. If it is there, every page above it is
    // dropped, and truncate(1) on a one-page stack changes nothing. Otherwise the whole stack
    // becomes a new shell page.
    if (hasShell && keepShell) {
        m_pages.truncate(1);
    } else {
        m_pages.replaceAll(makePage(resolved, true));
    }
    // Emitted even when the branch and its page are unchanged.
    Q_EMIT branchChanged();
}

void AppRouter::push(const QString& location) {
    navigate(location, true);
}

void AppRouter::go(const QString& location) {
    navigate(location, false);
}

void AppRouter::pop() {
    // The last page is never popped. locationChanged is emitted on every pop, even when the page
    // below has the same location.
    if (m_pages.rowCount() > 1) {
        m_pages.popTop();
        Q_EMIT locationChanged();
    }
}

// Only indexes 0 to 2 are accepted, matching the three entries of m_branchPages.
void AppRouter::goBranch(int index) {
    if (index < 0 || index > 2) {
        return;
    }
    // The branch shows the page it last showed.
    navigate(m_branchPages[index].location, false);
}

void AppRouter::onSessionChanged() {
    // Emitted first, so bindings on signedIn update before any redirect.
    Q_EMIT sessionChanged();
    // Re-run the guard on the page in front; a sign-out or expiry lands on the welcome screen.
    const QString current = location();
    const Resolved resolved = resolve(current);
    const auto role = resolved.query.contains(QStringLiteral("role"))
                          ? std::optional<QString>(resolved.query.value("role").toString())
                          : std::nullopt;
    // navigate runs only when the guard would move the current location, and it runs its own guard
    // loop from there.
    if (authRedirect(signedIn(), QUrl(current).path(), role)) {
        navigate(current, false);
    }
}

// A role present in the query is passed on as its string and a missing one as nullopt. The
// returned name is whatever UserRoles::name gives for the parsed role.
QString AppRouter::roleOf(const QVariantMap& query) {
    const QVariant role = query.value(QStringLiteral("role"));
    return UserRoles::name(
        UserRoles::fromName(role.isValid() ? std::optional(role.toString()) : std::nullopt));
}
