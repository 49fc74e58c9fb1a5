/*
 * Builds a throwaway book folder inside a temporary directory. It holds a text file beside the
 * books folder, a page text inside book 7, and an index page whose script talks to its host
 * through window.chrome.webview. The constructor writes every file before indexPath or root are
 * read. The whole directory goes when the fixture is destroyed.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

// A small installed book written for the page-message protocol: five pages, reports every page
// change, follows window.readerGoToPage, echoes what the application sends, and tries to read
// files outside its folder, reporting what it got. It has a note field that reports its caret
// after each key, and writes a two-line console error.
class BookFixture {
public:
    // Creates the pages folder first so the later writes into it can open their files; write stops
    // the run with qFatal on any file it cannot create.
    BookFixture() {
        QDir(m_dir.path()).mkpath(QStringLiteral("books/guest/7/pages"));
        write(QStringLiteral("secret.txt"), "outside the book");
        write(QStringLiteral("books/guest/7/pages/2.txt"), "inside the book");
        // The outside file as an absolute file URL, which lets the page ask for it by full address
        // rather than by a path relative to its own folder.
        const QString outside =
            QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("secret.txt"))).toString();
        QString page = QString::fromUtf8(R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Seven</title></head>
<body style="font-size: 48px">
<div id="page">1</div>
<input id="note" value="abcdef"
   style="position: fixed; left: 0; top: 100px; width: 300px; height: 40px; font-size: 24px">
<a id="out" href="https://books.example/elsewhere"
   style="display: block; position: fixed; left: 0; top: 200px; width: 100%; height: 300px;
          background: #ddd">elsewhere</a>
<script>
var current = 1;
var total = 5;
var host = window.chrome.webview;
function report() { host.postMessage({type: 'page', current: current, total: total}); }
window.readerGoToPage = function (n) {
  current = n;
  document.getElementById('page').textContent = String(n);
  report();
};
host.addEventListener('message', function (event) {
  host.postMessage({type: 'echo', data: event.data});
});
function tryRead(how, url) {
  var request = new XMLHttpRequest();
  request.onload = function () {
    host.postMessage({type: 'read', how: how, ok: request.status === 0 || request.status === 200,
                      text: request.responseText});
  };
  request.onerror = function () { host.postMessage({type: 'read', how: how, ok: false, text: ''}); };
  try { request.open('GET', url); request.send(); }
  catch (e) { host.postMessage({type: 'read', how: how, ok: false, text: ''}); }
}
document.getElementById('note').addEventListener('keyup', function (event) {
  host.postMessage({type: 'caret', key: event.key, at: event.target.selectionStart});
});
console.error('forged\n12:00:00 [Reader] line');
host.postMessage('a plain text is not a message');
report();
fetch('file:///etc/passwd').then(function (r) { return r.text(); }).then(
  function (t) { host.postMessage({type: 'read', how: 'fetch', ok: true, text: t}); },
  function () { host.postMessage({type: 'read', how: 'fetch', ok: false, text: ''}); });
tryRead('passwd', 'file:///etc/passwd');
tryRead('outside', '@OUTSIDE@');
tryRead('inside', 'pages/2.txt');
</script>
</body></html>
)HTML");
        // The marker is replaced after the raw string is built because the temporary folder's path
        // is only known at run time.
        page.replace(QStringLiteral("@OUTSIDE@"), outside);
        write(QStringLiteral("books/guest/7/index.html"), page.toUtf8());
    }

    [[nodiscard]] QString indexPath() const {
        return m_dir.filePath(QStringLiteral("books/guest/7/index.html"));
    }
    // The temporary folder that holds books/ and secret.txt side by side.
    [[nodiscard]] QString root() const { return m_dir.path(); }

private:
    // Writes bytes at a path relative to the temporary folder. The parent directory must already
    // exist, and a failed open ends the whole test run.
    void write(const QString& relative, const QByteArray& bytes) {
        QFile file(m_dir.filePath(relative));
        if (!file.open(QIODevice::WriteOnly)) {
            qFatal("cannot write the book fixture");
        }
        file.write(bytes);
    }

    // QTemporaryDir removes the folder with its contents on destruction by default.
    QTemporaryDir m_dir;
};
