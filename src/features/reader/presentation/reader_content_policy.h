#pragma once

#include <QString>
#include <QUrl>

// Where a book's web view may read from. A local book reads files only inside its own installed
// folder; anything on the network only over https (plain http on loopback only). data:, blob: and
// about: documents stay inside the page and are allowed.
class ReaderContentPolicy {
public:
    // Empty root: no file may be read at all (remote content).
    explicit ReaderContentPolicy(QString allowedRoot = {});

    // Confined to `bookFolder` (the installed book's folder) when the index page lies inside it,
    // else to the index page's own folder.
    [[nodiscard]] static ReaderContentPolicy forLocalBook(const QString& indexPath,
                                                          const QString& bookFolder = {});

    [[nodiscard]] const QString& allowedRoot() const { return m_root; }
    [[nodiscard]] bool allowsResource(const QUrl& url) const;
    [[nodiscard]] bool allowsFile(const QUrl& url) const;
    // https anywhere, http only to this machine.
    [[nodiscard]] static bool isSafeRemote(const QUrl& url);

private:
    QString m_root;
};
