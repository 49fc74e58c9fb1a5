/*
 * Implements the checks that the reader's web view applies to each address. A file URL is allowed
 * only when its real location on disk, with links resolved, starts with the policy's root plus a
 * slash. Network URLs are judged by scheme and host, while data, blob and about always pass. The
 * root is fixed at construction, and forLocalBook derives it from the index page and the install
 * folder.
 */
#include "reader_content_policy.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>

namespace {

// The real location of a file, links resolved. For a file that does not exist, the nearest
// existing folder above it is resolved, so a link inside the book cannot lead out of it.
QString realPath(const QString& path) {
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList rest;
    // Walks up until some prefix exists, keeping the missing tail. E.g. "/books/b1/new/x.html"
    // with only "/books/b1" present, which is a link to "/real/b1": the tail collects "new" and
    // "x.html", and the result is "/real/b1/new/x.html".
    while (!current.isEmpty()) {
        const QString canonical = QFileInfo(current).canonicalFilePath();
        if (!canonical.isEmpty()) {
            rest.prepend(canonical);
            return rest.join(QLatin1Char('/'));
        }
        const int cut = current.lastIndexOf(QLatin1Char('/'));
        // At the top of the path (cut at 0) or with no slash left, nothing could be resolved, so
        // the cleaned absolute path is returned unchanged.
        if (cut <= 0) {
            break;
        }
        rest.prepend(current.mid(cut + 1));
        current = current.left(cut);
    }
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

ReaderContentPolicy::ReaderContentPolicy(QString allowedRoot)
    : m_root(std::move(allowedRoot)) {}

ReaderContentPolicy ReaderContentPolicy::forLocalBook(const QString& indexPath,
                                                      const QString& bookFolder) {
    const QString folder = QFileInfo(indexPath).absolutePath();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath is empty for a folder that does not exist, so the cleaned path stands in
    // for it.
    ReaderContentPolicy own(canonical.isEmpty() ? QDir::cleanPath(folder) : canonical);
    if (bookFolder.isEmpty()) {
        return own;
    }
    // An index in a subfolder may load "../css/book.css": the whole installed book is readable.
    const QString bookCanonical = QFileInfo(bookFolder).canonicalFilePath();
    ReaderContentPolicy book(bookCanonical.isEmpty() ? QDir::cleanPath(bookFolder) : bookCanonical);
    // The wider book-folder root is used only if the index page itself passes its check; otherwise
    // the narrower root of the index's own folder is kept.
    return book.allowsFile(QUrl::fromLocalFile(indexPath)) ? book : own;
}

bool ReaderContentPolicy::allowsFile(const QUrl& url) const {
    // A host would mean a network share.
    if (m_root.isEmpty() || !url.isLocalFile() || !url.host().isEmpty()) {
        return false;
    }
    const QString path = realPath(url.toLocalFile());
    // The trailing slash stops a sibling such as "/books/b10" from matching the root "/books/b1".
    const QString root = m_root.endsWith(QLatin1Char('/')) ? m_root : m_root + QLatin1Char('/');
#ifdef Q_OS_WIN
    // Windows paths are compared without regard to case.
    return path.startsWith(root, Qt::CaseInsensitive);
#else
    return path.startsWith(root);
#endif
}

bool ReaderContentPolicy::isSafeRemote(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss")) {
        return !url.host().isEmpty();
    }
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws")) {
        return isLoopbackHost(url.host());
    }
    // Any other scheme, for example ftp or javascript, is refused.
    return false;
}

bool ReaderContentPolicy::allowsResource(const QUrl& url) const {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("file")) {
        // Files go through the root check, so remote content, whose policy has an empty root, can
        // read no file at all.
        return allowsFile(url);
    }
    if (scheme == QLatin1String("data") || scheme == QLatin1String("blob") ||
        scheme == QLatin1String("about")) {
        return true;
    }
    return isSafeRemote(url);
}
