#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class CoverCacheService;

// Asks the registry's CoverCacheService for the device copy of one book's cover. `localSource`
// is the cached file as a file: URL, or empty while the answer is pending, when the cover is not
// cached, without a user id, or when no cover cache is registered; the image control shows the
// network address whenever it is empty and nothing is `waiting`. Changing an input asks again
// and drops the answer of the earlier question; changes made together (a reused card given its
// next book) are asked once, on the next turn of the event loop, and are `waiting` until then, so
// no cover is fetched for an id paired with another book's address.
class CoverFileRequest : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(QString bookId READ bookId WRITE setBookId NOTIFY bookIdChanged)
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QUrl localSource READ localSource NOTIFY answerChanged)
    Q_PROPERTY(QString localName READ localName NOTIFY answerChanged)
    Q_PROPERTY(bool pending READ pending NOTIFY answerChanged)
    Q_PROPERTY(bool waiting READ waiting NOTIFY answerChanged)
public:
    explicit CoverFileRequest(QObject* parent = nullptr);

    [[nodiscard]] QString userId() const { return m_userId; }
    [[nodiscard]] QString bookId() const { return m_bookId; }
    [[nodiscard]] QUrl url() const { return m_url; }
    [[nodiscard]] QUrl localSource() const { return m_localSource; }
    // The cached file's path in the covers folder ("<user>/<file>"), as the covers picture
    // provider reads it; empty when there is no cached file.
    [[nodiscard]] QString localName() const;
    [[nodiscard]] bool pending() const { return m_pending; }
    // The inputs are not yet put to the cache (before the element is complete, or until the
    // next turn after a change).
    [[nodiscard]] bool waiting() const { return !m_complete || (m_pending && !m_asked); }

    void setUserId(const QString& userId);
    void setBookId(const QString& bookId);
    void setUrl(const QUrl& url);

    void classBegin() override;
    void componentComplete() override;

Q_SIGNALS:
    void userIdChanged();
    void bookIdChanged();
    void urlChanged();
    void answerChanged();

private:
    [[nodiscard]] bool hasInputs() const;
    void restart();
    void askNow();
    QCoro::Task<> ask(quint64 generation, QString userId, QString bookId, QString url);
    void answer(const std::optional<QString>& path);

    // Null when the registry has no cover cache (a window test without one).
    std::shared_ptr<CoverCacheService> m_covers;
    QString m_userId;
    QString m_bookId;
    QUrl m_url;
    QUrl m_localSource;
    bool m_pending = false;
    bool m_asked = false;
    bool m_askQueued = false;
    // False between classBegin and componentComplete, so bindings set at creation ask once.
    bool m_complete = true;
    // Counts the questions asked; an answer to an older one is dropped.
    quint64 m_generation = 0;
};
