#pragma once
// A goods-group field and its subgroup field, with their F4 look-up (kind 11) and their checks
// against the company tables: the pair of the main form and each row of ListaGrp.
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <functional>

class QLabel;
class QLineEdit;
class QWidget;

namespace cellarix::ui {
class StatusPanel;
}

namespace cellarix::velmlart {

// Whether the company tables hold the group (subgroup blank) or the group and subgroup; the
// description as stored when they do. Codes are cut or blank-padded to 2 and 3 characters.
bool LeggiGruppo(qintptr h, const QString& gruppo, const QString& sottogruppo, QString* descrizione = nullptr);

class CampiGruppo : public QObject {
public:
    struct Controlli {
        QWidget* finestra;        // the form the look-up belongs to
        QLineEdit* gruppo;
        QLineEdit* sottogruppo;
        QLabel* descr_gruppo;
        QLabel* descr_Sgruppo;  // rows of ListaGrp only
        ui::StatusPanel* pannello;  // the main form only: hints
    };
    // h gives the handle of the reads (the form's own).
    CampiGruppo(const Controlli& c, std::function<qintptr()> h, QObject* parent);

    void abilitaSottogruppo(bool abilita);

private:
    void gruppo_F4();
    void gruppo_Uscita();
    void sottogruppo_F4();
    void sottogruppo_Uscita();
    QString cerca();
    void inesistente();

    Controlli c_;
    std::function<qintptr()> h_;
};

}  // namespace cellarix::velmlart
