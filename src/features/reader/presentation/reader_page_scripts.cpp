/*
 * Supplies the JavaScript the reader injects into book pages: a host channel, page diagnostics and
 * paging-key capture. Each script's own part returns early when a window marker shows it is
 * already installed. The diagnostics and key scripts talk back through
 * window.chrome.webview.postMessage, which the host-channel script defines, and they swallow its
 * errors when it is missing. In the host channel, messages sent before the web channel connects
 * are queued and flushed in order once the readerHost object appears; connecting is retried every
 * 50 ms and given up after about a hundred tries.
 */
#include "reader_page_scripts.h"

#include <QFile>

namespace {

// Book pages are written for a host channel with this shape: postMessage(value) sends the value
// as JSON, and "message" listeners receive {data: value} for what the application sends.
const char* const hostChannelShim = R"JS(
(function () {
  'use strict';
  var QWebChannelClass = (typeof QWebChannel !== 'undefined') ? QWebChannel : null;
  window.chrome = window.chrome || {};
  if (window.chrome.webview && window.chrome.webview.__readerHost) { return; }
  var host = null;
  var pending = [];
  var listeners = [];
  function send(kind, text) {
    if (host) {
      if (kind === 'post') { host.post(text); } else { host.postInvalid(text); }
    } else {
      pending.push([kind, text]);
    }
  }
  function deliver(text) {
    var data;
    try { data = JSON.parse(text); } catch (e) { data = text; }
    listeners.slice().forEach(function (listener) {
      try { listener.call(window.chrome.webview, { type: 'message', data: data }); } catch (e) {}
    });
  }
  var webview = {
    postMessage: function (value) {
      var text;
      try { text = JSON.stringify(value); } catch (e) { send('invalid', String(e)); return; }
      if (text === undefined) { send('invalid', 'value cannot be sent as JSON'); return; }
      send('post', text);
    },
    addEventListener: function (type, listener) {
      if (type === 'message' && typeof listener === 'function' &&
          listeners.indexOf(listener) < 0) { listeners.push(listener); }
    },
    removeEventListener: function (type, listener) {
      var at = listeners.indexOf(listener);
      if (type === 'message' && at >= 0) { listeners.splice(at, 1); }
    }
  };
  Object.defineProperty(webview, '__readerHost', { value: true });
  window.chrome.webview = webview;
  function connect() {
    if (!QWebChannelClass || typeof qt === 'undefined' || !qt.webChannelTransport) { return false; }
    new QWebChannelClass(qt.webChannelTransport, function (channel) {
      var object = channel.objects.readerHost;
      if (!object) { return; }
      object.hostMessage.connect(deliver);
      host = object;
      pending.splice(0).forEach(function (entry) { send(entry[0], entry[1]); });
    });
    return true;
  }
  if (!connect()) {
    var tries = 0;
    var timer = setInterval(function () {
      tries += 1;
      if (connect() || tries > 100) { clearInterval(timer); }
    }, 50);
  }
})();
)JS";

// Reports page health as readerDiagnostic messages: failed resources by tag and address, script
// errors with their position, unhandled promise rejections, DOM ready, window load, and one
// snapshot fifteen seconds after injection. safeUrl keeps only origin and path, dropping query and
// fragment, and yields an empty string for values it cannot parse. The error listener runs in the
// capture phase so resource errors, which do not bubble, are still seen.
const char* const diagnosticsScript = R"JS(
(function () {
  'use strict';
  if (window.__readerDiagnosticsInstalled) { return; }
  window.__readerDiagnosticsInstalled = true;
  function report(event, details) {
    try {
      window.chrome.webview.postMessage({ type: 'readerDiagnostic', event: event, details: details });
    } catch (e) {}
  }
  function safeUrl(value) {
    try {
      var url = new URL(value || '', document.URL);
      return url.origin + url.pathname;
    } catch (e) {
      return '';
    }
  }
  window.addEventListener('error', function (event) {
    var target = event.target;
    if (target && target !== window && target.tagName !== undefined) {
      report('resource-error', {
        tag: target.tagName || 'unknown',
        url: safeUrl(target.src || target.href)
      });
      return;
    }
    if (target === window || !target) {
      report('javascript-error', {
        message: event.message || 'Unknown JavaScript error',
        source: safeUrl(event.filename),
        line: event.lineno || 0,
        column: event.colno || 0
      });
    }
  }, true);
  window.addEventListener('unhandledrejection', function (event) {
    var reason = event.reason;
    var message = (reason && reason.message) ? reason.message : String(reason);
    report('unhandled-promise', { message: message });
  });
  document.addEventListener('DOMContentLoaded', function () {
    report('dom-content-loaded', { readyState: document.readyState });
  });
  window.addEventListener('load', function () {
    report('window-loaded', {
      readyState: document.readyState,
      scripts: document.scripts.length,
      images: document.images.length
    });
  });
  setTimeout(function () {
    var entries = (performance.getEntriesByType && performance.getEntriesByType('resource')) || [];
    report('health-after-15s', {
      readyState: document.readyState,
      visibility: document.visibilityState,
      resources: entries.length,
      zeroDurationResources: entries.filter(function (e) { return e.duration === 0; }).length
    });
  }, 15000);
})();
)JS";

// The reader's paging keys, decided inside the page: a key pressed where the page itself uses it
// (a text field, a list, a slider) stays with the page; anywhere else it is the reader's, and the
// page's own handlers never see it, just as when the reader's controls have the focus.
const char* const pageKeysScript = R"JS(
(function () {
  'use strict';
  if (window.__readerPageKeysInstalled) { return; }
  window.__readerPageKeysInstalled = true;
  var keys = { ArrowLeft: 1, ArrowRight: 1, PageUp: 1, PageDown: 1 };
  var ownRoles = { textbox: 1, searchbox: 1, combobox: 1, listbox: 1, slider: 1, spinbutton: 1,
                   menu: 1, menubar: 1, tablist: 1, tree: 1, grid: 1, radiogroup: 1 };
  function usesKeys(element) {
    for (var node = element; node && node.nodeType === 1; node = node.parentElement) {
      var tag = node.tagName;
      if (tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT' || tag === 'VIDEO' ||
          tag === 'AUDIO' || node.isContentEditable) { return true; }
      var role = node.getAttribute && node.getAttribute('role');
      if (role && ownRoles[role]) { return true; }
    }
    return false;
  }
  window.addEventListener('keydown', function (event) {
    if (!keys[event.key] || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey ||
        event.isComposing || usesKeys(event.target) || usesKeys(document.activeElement)) {
      return;
    }
    event.preventDefault();
    event.stopImmediatePropagation();
    try {
      window.chrome.webview.postMessage({ type: 'readerKey', key: event.key });
    } catch (e) {}
  }, true);
})();
)JS";

} // namespace

// The script stops a bare arrow or Page key unless the event target, the focused element or one of
// their ancestors is a form field, a media element, an editable region or carries one of the
// listed widget roles; it then posts a readerKey message with the DOM key name, the same names
// ReaderKeyFilter::pageKey accepts.
QString ReaderPageScripts::pageKeys() {
    return QString::fromUtf8(pageKeysScript);
}

// Produces one script: the Qt WebChannel client, then a line recovering QWebChannel whether the
// client declared it or exported it as a module, then the shim, all in one function scope.
// postMessage serializes with JSON.stringify; a value that throws or yields undefined goes out
// through postInvalid with a reason instead.
QString ReaderPageScripts::hostChannel() {
    // The channel's page side ships with Qt WebChannel; reading it from the resources keeps it in
    // step with the C++ side.
    QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString source;
    // If the resource cannot be opened the source stays empty; the shim then finds no QWebChannel,
    // its retries end without a connection, and posted messages stay queued.
    if (client.open(QIODevice::ReadOnly)) {
        source = QString::fromUtf8(client.readAll());
    }
    // Wrapped so the page's globals are not touched: only window.chrome.webview is added.
    return QStringLiteral("(function () {\n") + source +
           QStringLiteral("\n;var QWebChannel = (typeof QWebChannel !== 'undefined') ? QWebChannel"
                          " : (typeof module !== 'undefined' && module.exports ?"
                          " module.exports.QWebChannel : undefined);\n") +
           QString::fromUtf8(hostChannelShim) + QStringLiteral("\n})();\n");
}

// Its reports rely on the host channel's postMessage; without the channel each report is dropped
// silently.
QString ReaderPageScripts::diagnostics() {
    return QString::fromUtf8(diagnosticsScript);
}
