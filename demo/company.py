"""The company's own tables: its name and address, deposits, goods groups, warehouse causals and
the progressives they move, VAT codes, zones, agents, the labels of the free progressives."""

from base import piva
from records import make


COMPANY = "Cantina Colle Ventoso S.r.l."
TOWN, PROV, CAP = "Castelventoso", "SI", "53040"
EXCISE_CODE = "IT00SIW0127"
COMPANY_VAT = piva("0173425052")

DEPOSITS = [  # code, description, address
    ("000", "Cantina", "Via delle Vigne 12"),
    ("001", "Spaccio aziendale", "Piazza del Mercato 3"),
]

GROUPS = [  # group, subgroup, description
    ("VI", "", "Vini imbottigliati"),
    ("VI", "ROS", "Vini rossi"), ("VI", "BIA", "Vini bianchi"), ("VI", "RSA", "Vini rosati"),
    ("VI", "SPU", "Vini spumanti"), ("VI", "DOL", "Vini dolci e passiti"),
    ("VS", "", "Vini sfusi"),
    ("VS", "ROS", "Rossi sfusi"), ("VS", "BIA", "Bianchi sfusi"), ("VS", "RSA", "Rosati sfusi"),
    ("UV", "", "Uve"), ("UV", "UVA", "Uve da vino"),
    ("MC", "", "Materiali di consumo"),
    ("MC", "VET", "Vetro"), ("MC", "TAP", "Tappi e capsule"), ("MC", "ETI", "Etichette"),
    ("MC", "IMB", "Imballi"),
    ("OL", "", "Olio"), ("OL", "EVO", "Olio extravergine"),
    ("PS", "", "Prodotti per spaccio"), ("PS", "GAS", "Gastronomia"), ("PS", "ACC", "Accessori"),
    ("TV", "", "Tabelle vinicole"),
    ("TV", "CAT", "Categorie vino"), ("TV", "CAO", "Categorie olio"), ("TV", "R", "Articoli riservati"),
    ("TV", "FRM", "Formati bottiglia"), ("TV", "CIA", "Contrass. acquisti"),
    ("TV", "CIV", "Contrass. vendite"), ("TV", "VUO", "Vuoti a rendere"),
]

# Warehouse causals: code, description, sign, progressive positions, counterpart
# (1 customer, 2 supplier, 0 none), causal called up.
CAUSALS = [
    ("001", "Giacenza iniziale", "1", (1, 2), "0", "000"),
    ("010", "Carico da fornitore", "1", (3, 6), "2", "000"),
    ("011", "Reso a fornitore", "2", (9,), "2", "000"),
    ("020", "Carico da produzione", "1", (4, 6), "0", "000"),
    ("050", "Vendita a cliente", "2", (7, 10), "1", "000"),
    ("051", "Vendita al banco", "2", (7, 10), "1", "000"),
    ("052", "Reso da cliente", "1", (5, 6), "1", "000"),
    ("060", "Omaggi e campioni", "2", (9,), "0", "000"),
    ("070", "Trasf. in uscita", "2", (8,), "0", "071"),
    ("071", "Trasf. in entrata", "1", (4,), "0", "000"),
    ("080", "Rettifica inv. +", "1", (5,), "0", "000"),
    ("081", "Rettifica inv. -", "2", (9,), "0", "000"),
    ("100", "Consegna vuoti", "2", (9,), "1", "000"),
    ("101", "Reso vuoti", "1", (5,), "1", "000"),
    ("210", "Scarico vinificaz.", "2", (8,), "0", "000"),
    ("220", "Carico vinificazione", "1", (4, 6), "0", "000"),
    ("240", "Scarico imbottigl.", "2", (8,), "0", "000"),
    ("241", "Scarico materiali", "2", (8,), "0", "000"),
    ("245", "Carico imbottigl.", "1", (4, 6), "0", "000"),
    ("250", "Perdita imbottigl.", "2", (9,), "0", "000"),
    ("254", "Scarico confezionam.", "2", (8,), "0", "000"),
    ("255", "Carico confezionam.", "1", (4, 6), "0", "000"),
    ("260", "Perdita confezionam.", "2", (9,), "0", "000"),
    ("261", "Carico registri", "1", (5,), "0", "000"),
    ("262", "Scarico registri", "2", (9,), "0", "000"),
    ("263", "Rientro DAA", "0", (), "0", "000"),
    ("264", "Rientro DAA", "0", (), "1", "000"),
    ("300", "Impegno cliente", "0", (14, 15), "1", "000"),
    ("310", "Ordine a fornitore", "0", (16, 17), "2", "000"),
]
CAUSAL = {c[0]: c for c in CAUSALS}

# Progressive positions and the CONART fields they add to (value positions sum ValoreMov).
POSITIONS = {1: "GiacenzaIniziale", 2: "ValGiacenzaIniziale", 3: "CarichiFornitore",
             4: "CarichiInterni", 5: "AltriCarichi", 6: "ValCarichi", 7: "ScarichiVendita",
             8: "ScarichiInterni", 9: "AltriScarichi", 10: "ValVenduto", 14: "QtaImpegnata",
             15: "ValImpegnato", 16: "QtaOrdinata", 17: "ValOrdinato"}
VALUE_POSITIONS = {2, 6, 10, 15, 17}
STOCK_IN = ("GiacenzaIniziale", "CarichiFornitore", "CarichiInterni", "AltriCarichi")
STOCK_OUT = ("ScarichiVendita", "ScarichiInterni", "AltriScarichi")

# The code as articles and movements carry it (three digits); the table is keyed by its last two,
# the form in which the programs look a code up.
VAT = [  # code, description, rate
    ("022", "Iva 22%", 22.0), ("010", "Iva 10%", 10.0), ("004", "Iva 4%", 4.0),
    ("041", "N.imp. art.41", 0.0), ("008", "N.imp. art.8", 0.0),
    ("015", "Escl. art.15", 0.0), ("090", "Esente art.10", 0.0),
]
VAT_RATE = {v[0]: v[2] for v in VAT}


def vat_key(code):
    """The table's code for an article's or a movement's VAT code, read as the article editor
    reads it (the number in two digits, cut to two) and as the documents do (the last two)."""
    editor = ("%02d" % int(code))[:2]
    assert editor == code[-2:], code
    return editor

ZONES = [("01", "Toscana"), ("02", "Centro Italia"), ("03", "Nord Italia"),
         ("04", "Sud e isole"), ("05", "Unione Europea"), ("06", "Extra UE")]


AGENTS = [  # code, surname, name, zone
    ("000901", "Sereni", "Ottavio", "01"),
    ("000902", "Valfrè", "Lidia", "02"),
    ("000903", "Brancoli", "Dario", "03"),
    ("000904", "Export Wine Consulting S.r.l.", "", "05"),
]


LABELS = {"02": {7: "Bott. omaggio", 8: "Bott. promoz."},
          "03": {1: "Val. omaggi", 2: "Val. promozioni", 3: "Casse vendute", 4: "Casse rese"}}


def flags(positions):
    return "".join("1" if i in positions else "0" for i in range(1, 41))


def company_records(files):
    """The company's tables: deposits, goods groups, company records, agents, causals, VAT codes,
    zones and the labels of the free progressives."""
    tabazi, tabcom = files["tabazi"], files["tabcom"]
    for code, descr, addr in DEPOSITS:
        tabazi.append(make("RecDeposito", dict(
            CodTabella="DP ", CodDeposito=code, CodiceTabResto="", DescrDeposito=descr,
            IndirizzoDep=addr, LocalitaDep=TOWN, ProvinciaDep=PROV, CapDep=CAP,
            UltStampaReg="", UltRigaReg="")))
    for group, sub, descr in GROUPS:
        tabazi.append(make("RecGruppoMerc", dict(CodTabella="GM ", CodGruppo=group,
                                                 CodSottogruppo=sub, CodiceTabResto="",
                                                 DescrGruppo=descr)))
    tabazi.append(make("RecAzienda/AZ1", dict(CodTabella="AZ1", CodiceTab="", RagioneSociale=COMPANY)))
    # registered office and place of dispatch (the delivery-note templates print them)
    address = {14: "Via delle Vigne 12", 39: CAP, 44: TOWN, 69: PROV}
    address.update({83: "Via delle Vigne 12", 108: CAP, 113: TOWN, 138: PROV})
    tabazi.append(make("RecAzienda/AZ2", dict(CodTabella="AZ2", CodiceTab=""), address))
    tabazi.append(make("RecAzienda/AZ3", dict(CodTabella="AZ3", CodiceTab=""),
                       {116: COMPANY_VAT, 132: COMPANY_VAT, 198: "IT"}))
    # the excise code of the tax warehouse, which the accompanying documents print
    tabazi.append(make("RecAzienda/AZ4", dict(CodTabella="AZ4", CodiceTab=""), {114: EXCISE_CODE}))
    for code, *_ in AGENTS:
        tabazi.append(make("RecAgente", dict(CodTabella="AG ", CodAgenteTab=code, CodiceTabResto="")))

    for code, descr, segno, positions, controp, called in CAUSALS:
        tabcom.append(make("RecCaum", dict(
            CodTabella="CM ", CodCaum=code, CodiceTabResto="", DescrCausale=descr,
            CausaleRichiamata=called, FlagProgressivi=flags(positions), SegnoCausale=segno),
            {42: controp}))
    for code, descr, rate in VAT:
        tabcom.append(make("RecCodIva", dict(CodTabella="CI ", DescrIva=descr),
                           {4: code[-2:], 6: "", 32: rate}))
    for code, descr in ZONES:
        tabcom.append(make("RecZona", dict(CodTabella="ZN ", DescrZona=descr), {4: code}))
    for group, labels in LABELS.items():
        tabcom.append(make("RecEtichette", dict(
            CodTabella="DP ", CodiceTabResto="",
            Etichette=[labels.get(i, "") for i in range(1, 9)]), {4: "5", 5: group}))
