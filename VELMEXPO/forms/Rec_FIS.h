#pragma once
// "Tracciato dei Record Fissi ": the fixed BGM, NAS and NAI texts of a layout-05 dealer and how its
// shops are identified; OK writes the four keys and closes.
#include "shared/config/ParametriMostrati.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QLineEdit;

namespace cellarix::ui {
class StatusPanel;
}

namespace cellarix::velmexpo {

class Rec_FIS : public QDialog {
    Q_OBJECT
public:
    Rec_FIS(QString FileParametri, QString CodFornitoreParRec, QWidget* parent = nullptr);

private:
    // The four keys from the file into the window.
    void carica();
    // A key's value as the file holds it into its fields.
    void mostra(const QString& chiave, const QString& testo);
    QList<VoceParametro> voci() const;
    void CmdOK_Click();

    QString FileParametri_;
    QString sezione_;
    QList<QLineEdit*> R_BGM, R_NAS, R_NAI;
    QCheckBox* Cod_Neg_Fax_Vastro;
    ui::StatusPanel* pannello;
    ParametriMostrati mostrati_;
};

}  // namespace cellarix::velmexpo
