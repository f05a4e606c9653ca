#pragma once
// The excise, bottling and tax-mark registers' companies: the master records of each register's own
// test company (its JSON lines, movements left out), and movimenti movements of one year on deposit
// 001, each a copy of one of the test company's movements that the register prints, dated at random
// within the year and numbered as a document of its own.
#include "shared/records/Records.h"
#include "tools/vastro-data/RecordLines.h"

#include "bench/Azienda.h"

#include <QFile>

#include <algorithm>
#include <cmath>

#include <vector>

namespace cellarix::bench {

class AziendaDaProva : public AziendaGenerata {
public:
    // modelli: the RigaMov of the test company's movements to copy.
    AziendaDaProva(qintptr h, int movimenti, const char* dati, std::initializer_list<const char*> modelli, int anno)
        : AziendaGenerata(h, {0, 1, 3, 4, 8, 14, 15, 29}), movimenti_(movimenti), dati_(dati),
          modelli_(modelli.begin(), modelli.end()), anno_(anno)
    {
    }

protected:
    bool genera() override
    {
        namespace M = rec::RecMovmag;
        QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/") + QLatin1String(dati_));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        std::vector<rec::Record> modelli;
        try {
            for (const QByteArray& riga : f.readAll().split('\n')) {
                if (riga.trimmed().isEmpty())
                    continue;
                const tools::HostRecord r = tools::recordFromLine(riga);
                if (r.type != &M::type) {
                    if (!scrivi(r.file, r.record()))
                        return false;
                } else if (r.record().get(M::CodDep) == QLatin1String("001") &&
                           std::find(modelli_.begin(), modelli_.end(), r.record().get(M::RigaMov)) != modelli_.end()) {
                    modelli.push_back(r.record());
                }
            }
        } catch (const tools::RecordLineError&) {
            return false;
        }
        if (modelli.size() != modelli_.size())
            return false;
        for (rec::Record& m : modelli)
            adatta(m, movimenti_);
        Caso caso(2016);
        for (int i = 0; i < movimenti_; ++i) {
            rec::Record m = modelli[caso(quint32(modelli.size()))];
            const QString data = QString::number(anno_) + cifre(1 + caso(12), 2) + cifre(1 + caso(28), 2);
            m.set(M::ProgrMov, cifre(i % 999999 + 1, 6));
            m.set(M::DataReg, data);
            m.set(M::DataDocMov, data);
            m.set(M::NumDoc, cifre(i / 5 + 1, 6));
            m.set(M::RigaMov, cifre(i % 5 + 1, 5));
            DocumentoOrigine(m, i);
            if (!scrivi(8, m))
                return false;
        }
        return true;
    }

    // A model movement made fit for a company of movimenti movements; as read by default.
    virtual void adatta(rec::Record&, int) {}

private:
    int movimenti_;
    const char* dati_;
    std::vector<QString> modelli_;
    int anno_;
};

// Shipments of wine to Italy, Germany and San Marino with their excise documents, in 2016.
struct AziendaAccise : AziendaDaProva {
    AziendaAccise(qintptr h, int movimenti)
        : AziendaDaProva(h, movimenti, "VELMREXC/tests/data/azienda.jsonl", {"00001", "00002", "00004"}, 2016)
    {
        prepara();
    }
};

// Bottlings with and without a lot, a bottling loss, bulk wine bottled, in 2016.
struct AziendaImbottigliamento : AziendaDaProva {
    AziendaImbottigliamento(qintptr h, int movimenti)
        : AziendaDaProva(h, movimenti, "VELMRBOT/tests/data/azienda.jsonl",
                         {"00002", "00003", "00004", "00007", "00008", "00009"}, 2016)
    {
        prepara();
    }
};

// Tax marks bought, wines sold with their marks (single bottles and cartons), a purchase, in 2026.
struct AziendaContrassegni : AziendaDaProva {
    AziendaContrassegni(qintptr h, int movimenti)
        : AziendaDaProva(h, movimenti, "VELMRSTP/tests/data/azienda.jsonl", {"00001", "00002", "00003", "00006"},
                         2026)
    {
        prepara();
    }

protected:
    // Each purchase buys 600 marks, and the register's summary finds the year's opening balance by
    // taking the year's purchases from the stock: at a million movements that balance is more than
    // its column's nine places hold. A company larger than 100,000 buys fewer at a time, so that its
    // year's purchases come to what the 100,000 company's do.
    void adatta(rec::Record& m, int movimenti) override
    {
        namespace M = rec::RecMovmag;
        if (movimenti > 100000 && m.get(M::CodArt).trimmed() == QLatin1String("CIA075"))
            m.set(M::QtaMov, std::max(1.0, std::round(m.get(M::QtaMov) * 100000 / movimenti)));
    }
};

}  // namespace cellarix::bench
