#include "VELMEXPO/LettoreRighe.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "shared/codec/Cp1252.h"
#include "shared/records/ArticleRecords.h"

#include <algorithm>
#include <cstring>

namespace cellarix::velmexpo {

namespace M = rec::RecMovmag;

LettoreRighe::LettoreRighe(qintptr h, std::vector<QByteArray> prefissi) : h_(h), m_(M::type)
{
    std::sort(prefissi.begin(), prefissi.end());
    for (QByteArray& p : prefissi) {
        if (!attesi_.empty() && attesi_.back().first == p)
            ++attesi_.back().second;
        else
            attesi_.emplace_back(std::move(p), 1);
    }
}

const QByteArray* LettoreRighe::righe(const QByteArray& prefisso)
{
    while (!guasto_) {
        const auto it = pronte_.find(prefisso);
        if (it != pronte_.end()) {
            if (corrente_.isDetached() && corrente_.capacity() > 0)
                liberi_.push_back(std::move(corrente_));
            if (--it->second == 0) {
                corrente_ = std::move(it->first);
                pronte_.erase(it);
            } else {
                corrente_ = it->first;
            }
            return &corrente_;
        }
        if (prossimo_ >= attesi_.size() || prefisso < attesi_[prossimo_].first)
            return nullptr;
        if (!chiudiProssimo()) {
            guasto_ = true;
            pronte_.clear();
        }
    }
    return nullptr;
}

bool LettoreRighe::errore() const
{
    const int16_t codice = host::SpGetErcode();
    return codice != host::ErcodeFatto && codice != host::ErcodeFineLettura;
}

bool LettoreRighe::chiudiProssimo()
{
    const QByteArray& p = attesi_[prossimo_].first;
    QByteArray& immagine = m_.image();
    QByteArray raccolte;
    if (!liberi_.empty()) {
        raccolte = std::move(liberi_.back());
        liberi_.pop_back();
        raccolte.resize(0);
    }
    int saltate = 0;
    while (!fineFile_) {
        if (!posizionato_) {
            immagine.replace(51, p.size(), p);
            posizionato_ =
                host::LetturaFirstRec32(h_, host::file::MOVMAG, 2, immagine, cp1252::decode(p), int16_t(p.size()), 0) > 0;
            if (errore())
                return false;
            if (!posizionato_)
                break;
        }
        const int confronto = std::memcmp(immagine.constData() + 51, p.constData(), size_t(p.size()));
        if (confronto > 0)
            break;
        if (confronto == 0) {
            // Room for a few rows at once: appending alone copies the rows so far each time.
            if (raccolte.capacity() < raccolte.size() + immagine.size())
                raccolte.reserve(std::max<qsizetype>(raccolte.capacity() * 2, immagine.size() * 8));
            raccolte.append(immagine);
        } else if (++saltate > saltoMassimo) {
            posizionato_ = false;
            continue;
        }
        posizionato_ = host::LetturaNextRec32(h_, host::file::MOVMAG, immagine, 2, QString(), 0, 0) > 0;
        if (errore())
            return false;
        // At the end of the file no document after this one has rows.
        fineFile_ = !posizionato_;
    }
    pronte_.insert(p, {std::move(raccolte), attesi_[prossimo_].second});
    ++prossimo_;
    return true;
}

}  // namespace cellarix::velmexpo
