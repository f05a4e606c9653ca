#pragma once
// The two forms of the transport data a document prints: "Altri parametri relativi al trasporto" for
// the accompanying documents and the delivery note, "Altre Notizie per stampa DOCO" for the DOCO.
// OK stores their boxes into the transport data; closing the window stores nothing.
#include <QDialog>
#include <QList>
#include <QString>

#include <array>

class QComboBox;
class QLineEdit;

namespace cellarix {
class CampoData;
}

namespace cellarix::velmpdoc {

class AltriPar : public QDialog {
    Q_OBJECT
public:
    AltriPar(std::array<QString, 41>& DatiTrasporto, QWidget* parent = nullptr);

private:
    void CmdOK_Click();
    std::array<QString, 41>& dati_;
    QList<QLineEdit*> Destinatario;
    CampoData* DataSpedizione;
};

class ParDoco : public QDialog {
    Q_OBJECT
public:
    ParDoco(std::array<QString, 41>& DatiTrasporto, const std::array<QString, 101>& TabellaZoneViticole,
            QWidget* parent = nullptr);

private:
    void CmdOK_Click();
    std::array<QString, 41>& dati_;
    QList<QLineEdit*> Destinatario;
    CampoData* DataSpedizione;
    QComboBox* Prodotto;
    QComboBox* ZonaViticola;
    QComboBox* Manipolazioni;
};

}  // namespace cellarix::velmpdoc
