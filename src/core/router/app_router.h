#pragma once

#include "core/router/routes.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>

#include <optional>

class CurrentSessionService;

// One page of the root stack: a full-window screen, or the shell hosting the three branches.
struct RouterPage {
    int pageId = 0;
    QString screen;
    QString source;
    QString location;
    QVariantMap params;
    QVariantMap query;
};

// The root page stack as a list model, so pages below the top keep their state while covered.
class RouterPageModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        PageIdRole = Qt::UserRole + 1,
        ScreenRole,
        SourceRole,
        LocationRole,
        ParamsRole,
        QueryRole
    };

    using QAbstractListModel::QAbstractListModel;
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] const QVector<RouterPage>& pages() const { return m_pages; }
    void push(RouterPage page);
    void popTop();
    void truncate(int count);
    void replaceAll(RouterPage page);

private:
    QVector<RouterPage> m_pages;
};

// URL-path router: route table, "go" (replace) and "push" navigation, a shell of three branches
// that keep what they showed, and the auth guard re-run on every session change.
class AppRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(RouterPageModel* pages READ pages CONSTANT)
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(int branchIndex READ branchIndex NOTIFY branchChanged)
    Q_PROPERTY(QVariantList branchPages READ branchPages NOTIFY branchChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY sessionChanged)
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
public:
    static constexpr int maxRedirects = 5;
    static inline const QString shellScreen = QStringLiteral("AppNavShell");
    static inline const QString moduleRoot = QStringLiteral("qrc:/qt/qml/Tallowmere/App/");

    explicit AppRouter(CurrentSessionService* session, QObject* parent = nullptr);

    static AppRouter* create(QQmlEngine*, QJSEngine*);

    [[nodiscard]] RouterPageModel* pages() { return &m_pages; }
    [[nodiscard]] QString location() const;
    [[nodiscard]] int branchIndex() const { return m_branchIndex; }
    [[nodiscard]] QVariantList branchPages() const;
    [[nodiscard]] bool signedIn() const;
    [[nodiscard]] int depth() const { return m_pages.rowCount(); }

    Q_INVOKABLE void go(const QString& location);
    Q_INVOKABLE void push(const QString& location);
    Q_INVOKABLE void pop();
    Q_INVOKABLE void goBranch(int index);
    // The role a sign-in, registration or password-reset location is for ("?role=teacher"); a
    // missing or unknown role is the student's.
    Q_INVOKABLE [[nodiscard]] static QString roleOf(const QVariantMap& query);

Q_SIGNALS:
    void locationChanged();
    void branchChanged();
    void sessionChanged();
    void depthChanged();

private:
    struct Resolved {
        const RouteDefinition* route = nullptr;
        QString location;
        QVariantMap params;
        QVariantMap query;
    };
    [[nodiscard]] Resolved resolve(const QString& location) const;
    [[nodiscard]] RouterPage makePage(const Resolved& resolved, bool shell);
    void navigate(const QString& location, bool asPush);
    void showBranchRoute(const Resolved& resolved, bool keepShell);
    void onSessionChanged();

    QPointer<CurrentSessionService> m_session;
    RouterPageModel m_pages;
    RouterPage m_branchPages[3];
    int m_branchIndex = 0;
    int m_nextPageId = 1;
};

// Matches a path against a pattern with ":name" segments; nothing when it does not match.
[[nodiscard]] std::optional<QVariantMap> matchRoutePattern(const QString& pattern,
                                                           const QString& path);
