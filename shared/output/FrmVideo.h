#pragma once
// The on-screen preview: shows the preview file 66 lines a page and deletes the file when it closes.
#include <QFile>
#include <QWidget>

#include <cstdint>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace cellarix {

class FrmVideo : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRighePagina = 66;
    static constexpr int kLunghezzaRecord = 132;

    // fileAnteprima: the preview file as the output device opened it.
    explicit FrmVideo(const QString& fileAnteprima, QWidget* parent = nullptr);
    ~FrmVideo() override;

    // Puts page npag (from 1) into videotext.
    bool leggi_pagina(int32_t& npag);
    // A new report written to the preview file while the window is open: shown from its first page.
    void ricarica(const QString& fileAnteprima);
    // Shows the window modally and returns when it has been closed.
    void attendi();

    int32_t pagina() const { return pag_; }
    int32_t pagine() const { return np_; }

Q_SIGNALS:
    void chiuso();

protected:
    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    // Esc closes the preview, as it closes the suite's other windows.
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void apriAllaMisuraDelloSchermo();
    void carica();
    void scarica();
    void pprec_Click();
    void psucc_Click();

    QString nomeFile_;
    QFile free_;
    int32_t pag_ = 0;
    int32_t np_ = 0;
    QPlainTextEdit* videotext;
    QPushButton* pprec;
    QPushButton* psucc;
    QPushButton* chiudi;
    QLabel* Pagina;  // "Pagina n di m"
};

}  // namespace cellarix
