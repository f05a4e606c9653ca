#include "shared/records/Records.h"

#include <QLatin1String>

namespace cellarix::rec {

const std::vector<const RecordType*>& allRecordTypes()
{
    static const std::vector<const RecordType*> types{
        // Article master, movements and progressives
        &RecAngart::type, &RecMovmag::type, &RecConart::type, &RecConbak::type,
        // Company and common tables
        &RecDeposito::type, &RecGruppoMerc::type, &RecAzienda_AZ1::type, &RecAzienda_AZ2::type,
        &RecAzienda_AZ3::type, &RecAzienda_AZ4::type, &RecAzienda_AZ7::type, &RecParAzienda::type,
        &RecParDocumenti::type, &RecParPCG::type, &RecAgente::type, &RecContatore::type,
        &RecCaum::type, &RecCodIva::type, &RecVettore::type, &RecBanca::type, &RecValuta::type,
        &RecZona::type, &RecLingua::type, &RecEtichette::type,
        // Names, customers and suppliers
        &RecAnagra::type, &RecClifor::type, &RecGrpClFr::type, &RecSede::type, &RecNazione::type,
        // Documents, orders, commissions, journal
        &RecTBolle::type, &RecTFattu::type, &RecOrdineT::type, &RecOrdineR::type, &RecTPagame::type,
        &RecProvvT::type, &RecProvvG::type, &RecRigaPrimaNota::type, &RecCaucon::type,
        &RecCausaleCont::type,
        // Price lists, additional codes, bills, history, contracts
        &RecAnaListino::type, &RecListino::type, &RecCodAgg::type, &RecDiba::type,
        &RecStomag::type, &RecFile63::type,
        // Movement row for the movement library
        &RecRMov::type,
    };
    return types;
}

const RecordType* findRecordType(QStringView name)
{
    for (const RecordType* type : allRecordTypes())
        if (QLatin1String(type->name.data(), qsizetype(type->name.size())) == name)
            return type;
    return nullptr;
}

}  // namespace cellarix::rec
