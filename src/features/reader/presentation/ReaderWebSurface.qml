import QtQuick
import QtWebEngine
import QtWebChannel

// The book's web view, made and driven by its C++ controller.
WebEngineView {
    id: view

    required property QtObject hooks
    required property QtObject bridge

    function runScript(id, script) {
        view.runJavaScript(script, function (result) {
            view.hooks.scriptDone(id);
        });
    }

    anchors.fill: parent
    // Text is drawn at device pixels; filtering would blur it.
    smooth: false
    webChannel: channel
    settings.javascriptCanOpenWindows: false
    settings.javascriptCanAccessClipboard: false
    settings.pluginsEnabled: false
    settings.localContentCanAccessRemoteUrls: false

    onLoadingChanged: function (info) {
        view.hooks.loadingChanged(info.status, info.errorString, info.errorCode);
    }
    onUrlChanged: view.hooks.urlChanged(view.url)
    onNavigationRequested: function (request) {
        if (!view.hooks.allowNavigation(request.url, request.isMainFrame, request.navigationType))
            request.action = WebEngineNavigationRequest.IgnoreRequest;
    }
    onNewWindowRequested: function (request) {
        view.hooks.newWindowRequested(request.requestedUrl, request.userInitiated);
    }
    // Handled here, the page's console output no longer reaches the log through the engine's
    // own category; the controller writes it as data.
    onJavaScriptConsoleMessage: function (level, message, lineNumber, sourceID) {
        view.hooks.consoleMessage(level, message, lineNumber, sourceID);
    }
    onRenderProcessTerminated: function (terminationStatus, exitCode) {
        view.hooks.renderProcessTerminated(terminationStatus, exitCode);
    }
    onFeaturePermissionRequested: function (securityOrigin, feature) {
        view.grantFeaturePermission(securityOrigin, feature, false);
    }

    WebChannel {
        id: channel
    }

    Component.onCompleted: channel.registerObject("readerHost", view.bridge)
}
