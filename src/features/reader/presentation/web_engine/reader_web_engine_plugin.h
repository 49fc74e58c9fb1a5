#pragma once

#include "features/reader/presentation/reader_web_engine.h"

#include <QObject>

// The reader's use of the browser engine's C++ API, built as a plugin of its own.
class ReaderWebEnginePlugin : public QObject, public ReaderWebEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ReaderWebEngine_iid)
    Q_INTERFACES(ReaderWebEngine)
public:
    [[nodiscard]] QString chromiumVersion() const override;
    QObject* createProfile(const QList<DocumentScript>& scripts, RequestFilter filter,
                           QObject* parent) override;
};
