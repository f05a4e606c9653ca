/*
 * Ties a goods-group field and its subgroup field together: checks the codes against the archive,
 * shows their descriptions and offers the F4 look-up. The constructor installs the handlers for
 * entering, leaving and F4 on widgets it receives in Controlli. The subgroup is enabled only once
 * a group has been confirmed or picked, and entering the group field disables it again. The
 * record-manager handle is asked for through a function at each read, so it need not be known when
 * the object is built.
 */
#include "VELMLART/forms/CampiGruppo.h"

#include "VELMLART/forms/Fuoco.h"
#include "platform/host/RecordManager.h"
#include "platform/host/lookup/VBHelpF4.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "shared/codec/Cp1252.h"
#include "shared/forms/Convenzioni.h"
#include "shared/records/Record.h"
#include "shared/records/TableRecords.h"

#include <QLabel>
#include <QLineEdit>

namespace cellarix::velmlart {

namespace G = rec::RecGruppoMerc;

// An empty sottogruppo looks for the record of the group itself. descrizione may be null when only
// existence matters, and is left untouched when nothing is found.
bool LeggiGruppo(qintptr h, const QString& gruppo, const QString& sottogruppo, QString* descrizione)
{
    rec::Record r(G::type);
    r.set(G::CodTabella, u"GM ");
    r.set(G::CodGruppo, gruppo);
    r.set(G::CodSottogruppo, sottogruppo);
    if (host::LetturaEqRec32(h, 14, 1, r.image(), 0) < 0)
        return false;
    if (descrizione)
        *descrizione = r.get(G::DescrGruppo);
    return true;
}

CampiGruppo::CampiGruppo(const Controlli& c, std::function<qintptr()> h, QObject* parent)
    : QObject(parent), c_(c), h_(std::move(h))
{
    Campo g;
    if (c_.pannello)
        g.suggerimento = QStringLiteral("Limita la stampa agli articoli del Gruppo merceologico selezionato (F4 = lista)");
    // While the group is being chosen its subgroup waits, text kept.
    g.entrata = [this] { c_.sottogruppo->setEnabled(false); };
    g.uscita = [this] { gruppo_Uscita(); };
    g.f4 = [this] { gruppo_F4(); };
    installaCampo(c_.gruppo, c_.pannello, g);

    Campo s;
    if (c_.pannello)
        s.suggerimento = QStringLiteral("Sottogruppo merceologico (F4 = lista)");
    s.uscita = [this] { sottogruppo_Uscita(); };
    s.f4 = [this] { sottogruppo_F4(); };
    installaCampo(c_.sottogruppo, c_.pannello, s);
}

void CampiGruppo::abilitaSottogruppo(bool abilita) { c_.sottogruppo->setEnabled(abilita); }

QString CampiGruppo::cerca()
{
    QByteArray riga(host::LunghezzaRigaRicerca, ' ');
    int16_t scelta = 0;
    {
        FuocoDaRiprendere fuoco;
        // The look-up starts from the group field, also when F4 was pressed in the subgroup.
        scelta = host::VBHelpF4(c_.finestra, c_.gruppo, 0, host::RicercaPerCodice, host::RicercaGruppiMerceologici, riga);
    }
    if (scelta != 1)
        return {};
    // Padded to full length so that the fixed positions hold: group at 0, subgroup at 3,
    // description at 9.
    return cp1252::decode(riga).leftJustified(host::LunghezzaRigaRicerca);
}

void CampiGruppo::gruppo_F4()
{
    const QString riga = cerca();
    if (riga.isEmpty())
        return;
    c_.gruppo->setText(riga.mid(0, 2));
    c_.descr_gruppo->setText(riga.mid(9, 20));
    // Must come before InviaTab: the subgroup was disabled on entering the group, and Tab skips a
    // disabled field.
    abilitaSottogruppo(true);
    if (riga.mid(3, 3).trimmed().isEmpty()) {
        InviaTab();
    } else {
        c_.sottogruppo->setText(riga.mid(3, 3));
        // Both codes are filled in, so the second Tab moves past the subgroup.
        InviaTab(2);
    }
}

void CampiGruppo::sottogruppo_F4()
{
    const QString riga = cerca();
    // A row for a whole group has no subgroup to offer and changes nothing here.
    if (riga.isEmpty() || riga.mid(3, 3).trimmed().isEmpty())
        return;
    if (c_.descr_Sgruppo)
        c_.descr_Sgruppo->setText(riga.mid(9, 20));
    c_.sottogruppo->setText(riga.mid(3, 3));
    abilitaSottogruppo(true);
    InviaTab();
}

void CampiGruppo::inesistente()
{
    ui::messageBox(QStringLiteral("Codice inesistente. Gruppo merceologico"),
                   QStringLiteral("Anagrafica articoli - Gruppo merceologico"), ui::Buttons::OK, ui::Icon::Exclamation);
    c_.descr_gruppo->clear();
    // The focus returns to the group for a wrong subgroup too. The code typed stays there to be
    // corrected, and entering the field disables the subgroup until the group is confirmed again.
    rimettiFuoco(c_.gruppo);
}

void CampiGruppo::gruppo_Uscita()
{
    if (c_.gruppo->text().trimmed().isEmpty()) {
        c_.sottogruppo->clear();
        abilitaSottogruppo(false);
        c_.descr_gruppo->clear();
        return;
    }
    QString descrizione;
    if (!LeggiGruppo(h_(), c_.gruppo->text(), QString(), &descrizione)) {
        inesistente();
        return;
    }
    c_.descr_gruppo->setText(descrizione);
    abilitaSottogruppo(true);
    // Given explicitly, because the subgroup was still disabled when the focus left the group and
    // would have been passed over.
    rimettiFuoco(c_.sottogruppo);
}

void CampiGruppo::sottogruppo_Uscita()
{
    // An empty subgroup is a valid choice and means the whole group.
    if (c_.sottogruppo->text().trimmed().isEmpty()) {
        abilitaSottogruppo(false);
        return;
    }
    QString descrizione;
    if (!LeggiGruppo(h_(), c_.gruppo->text(), c_.sottogruppo->text(), &descrizione)) {
        inesistente();
        return;
    }
    if (c_.descr_Sgruppo)
        c_.descr_Sgruppo->setText(descrizione);
}

}  // namespace cellarix::velmlart
