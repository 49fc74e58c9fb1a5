#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The two colour schemes as maps of role name to colour, read by the Theme singleton.
class ColorSchemesModel : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ColorSchemes)
    QML_SINGLETON
    Q_PROPERTY(QVariantMap light READ light CONSTANT)
    Q_PROPERTY(QVariantMap dark READ dark CONSTANT)

public:
    using QObject::QObject;
    [[nodiscard]] QVariantMap light() const;
    [[nodiscard]] QVariantMap dark() const;
};
