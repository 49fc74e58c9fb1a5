#pragma once

#include "core/localization/supported_locale.h"
#include "reader_cubit.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The reader screen's hold on its ReaderCubit: takes a new one from the registry when created,
// runs its operations for QML and closes it when the screen goes away (or earlier, on close()).
class ReaderCubitHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ReaderCubit* cubit READ cubit CONSTANT)
    // "en" or "ar": the language of the book's title.
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    // The open book's title in that language; empty until a book is ready.
    Q_PROPERTY(QString bookTitle READ bookTitle NOTIFY bookTitleChanged)
    // "Page 3 of 12" in that language, its numbers in the language's digits.
    Q_PROPERTY(QString pageLabel READ pageLabel NOTIFY pageLabelChanged)
public:
    // Where new sessions take their cubit from; empty: the registry.
    using CubitProvider = std::function<std::unique_ptr<ReaderCubit>()>;
    static void setCubitProvider(CubitProvider provider);

    explicit ReaderCubitHost(QObject* parent = nullptr);
    ~ReaderCubitHost() override;

    [[nodiscard]] ReaderCubit* cubit() const { return m_cubit.get(); }
    [[nodiscard]] QString language() const { return SupportedLocales::name(m_locale); }
    void setLanguage(const QString& language);
    [[nodiscard]] QString bookTitle() const;
    [[nodiscard]] QString pageLabel() const;

    Q_INVOKABLE void openBook(const QString& bookId);
    Q_INVOKABLE void nextPage();
    Q_INVOKABLE void previousPage();
    Q_INVOKABLE void goToPage(int page);
    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();
    Q_INVOKABLE void resetZoom();
    Q_INVOKABLE void toggleFullscreen();
    Q_INVOKABLE void saveBookmark();
    Q_INVOKABLE void openExternally();
    // Closes the cubit and with it the book's web view; the screen calls it as it goes, while
    // its QML context is still whole. Later calls do nothing.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void languageChanged();
    void bookTitleChanged();
    void pageLabelChanged();

private:
    std::unique_ptr<ReaderCubit> m_cubit;
    SupportedLocale m_locale = SupportedLocale::en;
};
