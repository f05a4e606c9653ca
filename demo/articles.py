"""The articles: register pseudo-articles, wines in bottle and in bulk, grapes, dry goods, oil
and shop goods; their prices and additional codes."""

import datetime as dt
from collections import defaultdict

from base import days, ean13
from company import GROUPS, STOCK_IN, STOCK_OUT
from records import LAY, make


FORMATS = {  # format: capacity, second description line, receipt text
    "0375": (0.375, "Mezza bottiglia 0,375 l", "0,375"),
    "0500": (0.5, "Bottiglia 0,5 l", "0,5"),
    "0750": (0.75, "Bottiglia 0,75 l", "0,75"),
    "1000": (1.0, "Bottiglia 1 l", "1 l"),
    "1500": (1.5, "Magnum 1,5 l", "1,5"),
    "5000": (5.0, "Latta 5 l", "5 l"),
}
PIECES = {"0375": 12, "0500": 12, "0750": 6, "1000": 12, "1500": 3, "5000": 4}
GROSS_KG = {"0375": 0.75, "0500": 0.9, "0750": 1.35, "1000": 1.6, "1500": 2.8, "5000": 5.4}

CATEGORIES = [  # code, description, subgroup
    ("CAT001", "Vino rosso DOC", "CAT"), ("CAT002", "Vino rosso DOCG", "CAT"),
    ("CAT003", "Vino bianco DOC", "CAT"), ("CAT004", "Vino rosso IGT", "CAT"),
    ("CAT005", "Vino bianco IGT", "CAT"), ("CAT006", "Vino rosato IGT", "CAT"),
    ("CAT007", "Vino spumante", "CAT"), ("CAT008", "Vino passito DOC", "CAT"),
    ("CAT009", "Vino bianco da tavola", "CAT"), ("CAT010", "Vino rosso da tavola", "CAT"),
    ("CAO001", "Olio extravergine di oliva", "CAO"),
]
# The categories' second description names them in the registers' 10-character category column.
REGISTER_NAMES = {"CAT008": "Passito", "CAT009": "Bianco VdT", "CAT010": "Rosso VdT", "CAO001": "Olio EVO"}
RESERVED = [("RIS001", "Uve da vinificare"), ("RIS002", "Mosti e vini in lavorazione")]
EMPTIES = [  # code, description, deposit price (list 98), sale price (list 99), opening stock
    ("VUO001", "Bottiglia 1 l a rendere", 0.10, 0.35, 3000),
    ("VUO002", "Cassa 12 bottiglie a rendere", 3.00, 6.50, 260),
    ("VUO003", "Damigiana 54 l", 8.00, 18.00, 40),
    ("VUO004", "Fusto inox 20 l", 30.00, 75.00, 24),
    ("VUO005", "Pallet EPAL", 10.00, 14.00, 60),
]

# Wine lines. vintages: {vintage: formats in bottle}; rule: a vintage is bottled so many
# years after its harvest, on month and day; bulk: the vintages held in bulk (None: a blend
# without vintage, bottled a little at a time); volume: bottles a year.
LINES = [
    dict(code="RCV", name="Rosso Colle Ventoso", tipo="DOC", cat="CAT001", colour="ROSSO",
         grado="13,5", sub="ROS", stat="RDOC", grape="UVASANGIO", price=7.80, stamp=True,
         volume=6200, share={"0375": 0.1, "0750": 0.8, "1500": 0.1},
         vintages={2018: "0750", 2019: "0750 1500", 2020: "0750 1500", 2021: "0750 1500",
                   2022: "0375 0750 1500",
                   2023: "0375 0750 1500", 2024: "0375 0750 1500"},
         rule=(2, 4, 8), short="Rosso C. Ventoso", bulk=[2023, 2024, 2025, 2026]),
    dict(code="RPL", name="Riserva Poggio Lungo", tipo="DOCG", cat="CAT002", colour="ROSSO",
         grado="14,0", sub="ROS", stat="RDCG", grape="UVASANGIO", price=16.50, stamp=True,
         volume=4800, share={"0750": 0.85, "1500": 0.15},
         vintages={2015: "0750 1500", 2016: "0750", 2017: "0750", 2018: "0750", 2019: "0750",
                   2020: "0750 1500",
                   2021: "0750 1500", 2022: "0750 1500", 2023: "0750 1500"},
         rule=(3, 4, 15), short="Ris. Poggio Lungo", bulk=[2022, 2023, 2024, 2025, 2026]),
    dict(code="SLB", name="Sangiovese Le Balze", tipo="IGT", cat="CAT004", colour="ROSSO",
         grado="13,0", sub="ROS", stat="RIGT", grape="UVASANGIO", price=5.20, stamp=False,
         volume=11500, share={"0750": 1.0},
         vintages={2020: "0750", 2021: "0750", 2022: "0750", 2023: "0750", 2024: "0750",
                   2025: "0750"},
         rule=(1, 6, 10), short="Sangiov. Le Balze", bulk=[2024, 2025, 2026]),
    dict(code="MCS", name="Merlot Campo dei Sassi", tipo="IGT", cat="CAT004", colour="ROSSO",
         grado="13,5", sub="ROS", stat="RIGT", grape="UVAMERLOT", price=8.40, stamp=False,
         volume=8000, share={"0750": 0.9, "1500": 0.1},
         vintages={2020: "0750", 2021: "0750", 2022: "0750", 2023: "0750 1500",
                   2024: "0750 1500", 2025: "0750 1500"},
         rule=(1, 9, 2), short="Merlot C. Sassi", bulk=[2024, 2025, 2026]),
    dict(code="RTV", name="Vino Rosso da Tavola", tipo="VDT", cat="CAT010", colour="ROSSO",
         grado="11,5", sub="ROS", stat="RVDT", grape="UVACANAIO", price=2.10, stamp=False,
         volume=14000, share={"1000": 1.0}, vintages={None: "1000"}, rule=None, short="Rosso da tavola",
         bulk=[None], bulk_sales=9000),
    dict(code="BCV", name="Bianco Colle Ventoso", tipo="DOC", cat="CAT003", colour="BIANCO",
         grado="12,5", sub="BIA", stat="BDOC", grape="UVATREBB", price=6.40, stamp=True,
         volume=6500, share={"0375": 0.15, "0750": 0.85},
         vintages={2021: "0750", 2022: "0750", 2023: "0375 0750", 2024: "0375 0750",
                   2025: "0375 0750"},
         rule=(1, 2, 11), short="Bianco C.Ventoso", bulk=[2024, 2025, 2026]),
    dict(code="VLS", name="Vermentino Le Sughere", tipo="IGT", cat="CAT005", colour="BIANCO",
         grado="12,5", sub="BIA", stat="BIGT", grape="UVAVERMEN", price=6.10, stamp=False,
         volume=6800, share={"0750": 1.0},
         vintages={2022: "0750", 2023: "0750", 2024: "0750", 2025: "0750"},
         rule=(1, 3, 11), short="Vermentino L.S.", bulk=[2024, 2025, 2026]),
    dict(code="TFC", name="Trebbiano Fonte Chiara", tipo="IGT", cat="CAT005", colour="BIANCO",
         grado="12,0", sub="BIA", stat="BIGT", grape="UVATREBB", price=4.60, stamp=False,
         volume=7000, share={"0750": 1.0},
         vintages={2022: "0750", 2023: "0750", 2024: "0750", 2025: "0750"},
         rule=(1, 3, 12), short="Trebbiano F.C.", bulk=[2024, 2025, 2026]),
    dict(code="RAU", name="Rosato Aurora", tipo="IGT", cat="CAT006", colour="ROSATO",
         grado="12,0", sub="RSA", stat="RSGT", grape="UVASANGIO", price=5.40, stamp=False,
         volume=5700, share={"0750": 1.0},
         vintages={2022: "0750", 2023: "0750", 2024: "0750", 2025: "0750"},
         rule=(1, 3, 13), short="Rosato Aurora", bulk=[2024, 2025, 2026]),
    dict(code="SCV", name="Spumante Brut Colle Ventoso", tipo="SPU", cat="CAT007", colour="BIANCO",
         grado="12,0", sub="SPU", stat="SPUM", grape="UVATREBB", price=7.20, stamp=False,
         volume=7500, share={"0750": 0.9, "1500": 0.1}, vintages={None: "0750 1500"},
         rule=None, short="Spumante C.V.", bulk=[None]),
    dict(code="SCM", name="Spumante Brut Millesimato", tipo="SPU", cat="CAT007", colour="BIANCO",
         grado="12,5", sub="SPU", stat="SPUM", grape="UVATREBB", price=11.00, stamp=False,
         volume=1200, share={"0750": 1.0}, vintages={v: "0750" for v in range(2019, 2023)},
         rule=(2, 5, 20), short="Spum. Millesimato", bulk=[]),
    dict(code="VSC", name="Vin Santo Colle Ventoso", tipo="DOC", cat="CAT008", colour="AMBRATO",
         grado="16,0", sub="DOL", stat="DOLC", grape="UVAMALVAS", price=14.00, stamp=True,
         volume=1800, share={"0375": 1.0},
         vintages={v: "0375" for v in range(2012, 2022)},
         rule=(5, 1, 21), short="Vin Santo C.V.", bulk=[None]),
    dict(code="BTV", name="Vino Bianco da Tavola", tipo="VDT", cat="CAT009", colour="BIANCO",
         grado="11,0", sub="BIA", stat="BVDT", grape="UVATREBB", price=2.00, stamp=False,
         volume=12500, share={"1000": 1.0}, vintages={None: "1000"}, rule=None, short="Bianco da tavola",
         bulk=[None], bulk_sales=6000),
]
LINE = {ln["code"]: ln for ln in LINES}

GRAPES = [("UVASANGIO", "Uve Sangiovese"), ("UVAMERLOT", "Uve Merlot"),
          ("UVACANAIO", "Uve Canaiolo nero"), ("UVACOLORI", "Uve Colorino"),
          ("UVATREBB", "Uve Trebbiano toscano"), ("UVAVERMEN", "Uve Vermentino"),
          ("UVAMALVAS", "Uve Malvasia bianca")]

# dry goods: code, description, group, subgroup, unit, cost, supplier key, opening stock
DRY = [
    ("BOTBOR0375", "Bottiglia bordolese 0,375", "VET", "NR", 0.30, "vetro", 6000),
    ("BOTBOR0750", "Bottiglia bordolese 0,75", "VET", "NR", 0.38, "vetro", 30000),
    ("BOTBOR1500", "Bottiglia bordolese magnum 1,5", "VET", "NR", 1.20, "vetro", 1200),
    ("BOTREN0750", "Bottiglia renana 0,75", "VET", "NR", 0.36, "vetro", 18000),
    ("BOTSPU0750", "Champagnotta 0,75", "VET", "NR", 0.65, "vetrospec", 6000),
    ("BOTSPU1500", "Champagnotta magnum 1,5", "VET", "NR", 1.80, "vetrospec", 300),
    ("BOTLIT1000", "Bottiglia vetro 1 l", "VET", "NR", 0.32, "vetro", 6000),
    ("BOTVSC0375", "Bottiglia Vin Santo 0,375", "VET", "NR", 0.55, "vetrospec", 1500),
    ("TAPSUG4924", "Tappo sughero monopezzo 49x24", "TAP", "NR", 0.45, "sughero", 20000),
    ("TAPTEC4424", "Tappo tecnico 44x24", "TAP", "NR", 0.12, "sughero", 20000),
    ("TAPFUNGO", "Tappo a fungo per spumante", "TAP", "NR", 0.20, "sughero", 5000),
    ("GABBIETTA", "Gabbietta per spumante", "TAP", "NR", 0.05, "capsule", 5000),
    ("TAPVITE28", "Tappo a vite 28 mm", "TAP", "NR", 0.04, "capsule", 8000),
    ("CAPSTAGNO", "Capsula stagnola spumante", "TAP", "NR", 0.09, "capsule", 5000),
    ("CAPPVC", "Capsula termoretraibile", "TAP", "NR", 0.03, "capsule", 40000),
    ("CART6", "Cartone 6 bottiglie 0,75", "IMB", "NR", 0.55, "cartoni", 4000),
    ("CART12", "Cartone 12 mezze bottiglie", "IMB", "NR", 0.45, "cartoni", 600),
    ("CART3M", "Cartone 3 magnum", "IMB", "NR", 0.90, "cartoni", 300),
    ("CART6SPU", "Cartone 6 spumanti", "IMB", "NR", 0.70, "cartoni", 800),
    ("FILMEST", "Film estensibile (rotolo)", "IMB", "NR", 18.00, "cartoni", 20),
]
for ln in LINES:
    labels = max(500, round(ln["volume"] * 0.5 / 500) * 500)
    DRY.append(("ETI" + ln["code"], "Etichetta " + ln["short"], "ETI", "NR", 0.06, "etichette", labels))
    DRY.append(("CET" + ln["code"], "Retroetich. " + ln["short"], "ETI", "NR", 0.04, "etichette", labels))

SHOP_ITEMS = [  # code, description, subgroup, unit, cost, shop price, supplier key, VAT
    ("GRAPPA050", "Grappa di Sangiovese 0,5 l", "GAS", "BT", 9.50, 19.00, "distilleria", "022"),
    ("GRAPPA020", "Grappa di Sangiovese 0,2 l", "GAS", "BT", 4.80, 9.50, "distilleria", "022"),
    ("ACETO050", "Aceto di vino rosso 0,5 l", "GAS", "BT", 2.10, 4.50, "distilleria", "022"),
    ("CAVATAPPI", "Cavatappi a leva", "ACC", "NR", 4.20, 9.90, "accessori", "022"),
    ("SALVAVINO", "Tappo salvavino", "ACC", "NR", 1.10, 2.90, "accessori", "022"),
    ("CALICE", "Calice da degustazione", "ACC", "NR", 2.40, 5.50, "accessori", "022"),
    ("SHOPPER2", "Borsa porta 2 bottiglie", "ACC", "NR", 0.80, 2.00, "accessori", "022"),
    ("CANTINET6", "Cantinetta legno 6 bottiglie", "ACC", "NR", 14.00, 32.00, "accessori", "022"),
    ("DECANTER", "Decanter in vetro", "ACC", "NR", 11.00, 24.00, "accessori", "022"),
    ("GREMBIULE", "Grembiule da sommelier", "ACC", "NR", 6.50, 15.00, "accessori", "022"),
    ("TAGLIERE", "Tagliere in legno d'ulivo", "ACC", "NR", 9.00, 21.00, "accessori", "022"),
    ("GRAPPARIS", "Grappa di Riserva 0,5 l", "GAS", "BT", 13.00, 26.00, "distilleria", "022"),
    ("GUIDAVINI", "Guida ai vini del territorio", "ACC", "NR", 8.00, 15.00, "accessori", "004"),
]
OILS = [  # code, description, format, cost, list 01 price
    ("OLEVO0500", "Olio extravergine 0,5 l", "0500", 5.40, 8.50),
    ("OLEVO5000", "Olio extravergine latta 5 l", "5000", 42.00, 62.00),
]

PRICE_LISTS = [("01", "Listino ingrosso"), ("02", "Listino ristorazione"),
               ("03", "Listino spaccio"), ("04", "Listino export"),
               ("98", "Cauzione vuoti"), ("99", "Vendita vuoti")]


def revenue_account(line):
    """Sparkling wine has a revenue account of its own; every other wine, bottled or bulk, the wine one."""
    return "5101002" if line["tipo"] == "SPU" else "5101001"


def bottling_date(line, vintage):
    years, month, day = line["rule"]
    d = dt.date(vintage + years, month, day)
    while d.weekday() >= 5:
        d = days(d, 1)
    return d


TIPO_LABEL = {"DOC": "DOC", "DOCG": "DOCG", "IGT": "IGT", "VDT": "VdT", "SPU": "Spumante"}
BULK_NAME = {"RTV": "Rosso da tavola sfuso", "BTV": "Bianco da tavola sfuso",
             "SCV": "Base spumante", "VSC": "Vin Santo in caratelli"}


def money(x):
    return round(x * 20) / 20.0          # prices end in 0 or 5 cents


def bottle_code(line, vintage, fmt):
    return line["code"] + ("NV" if vintage is None else str(vintage)) + fmt


def bulk_code(line, vintage):
    if None in line["bulk"]:
        return line["code"] + "SF"
    return line["code"] + str(vintage) + "SF"


def build_articles(w):
    for ln in LINES:
        ln["litres_per_bottle"] = sum(s * FORMATS[f][0] for f, s in ln["share"].items())
    newest = {ln["code"]: max((v for v in ln["vintages"] if v is not None), default=None)
              for ln in LINES}

    # pseudo-articles of group "TV"
    for code, descr, sub in CATEGORIES:
        w.add_art(code, descr, REGISTER_NAMES.get(code, descr.replace("Vino ", "").capitalize()),
                  GruppoMerc="TV", SottogruppoMerc=sub, UnMisPrinc="LT", kind="pseudo")
    for code, descr in RESERVED:
        w.add_art(code, descr, "Vinificazione", GruppoMerc="TV", SottogruppoMerc="R",
                  UnMisPrinc="KG", kind="pseudo")
    for fmt, (cap, d2, _) in FORMATS.items():
        w.add_art("FRM" + fmt, f"Formato {cap:g} l".replace(".", ","), d2,
                  GruppoMerc="TV", SottogruppoMerc="FRM", UnMisPrinc="BT", Capacita=cap,
                  PesoNetto=cap, kind="pseudo")
    for sub, what in (("CIA", "acquisti"), ("CIV", "vendite")):
        for fmt in ("0375", "0750", "1500"):
            w.add_art(sub + fmt, f"Contrassegno {what} {FORMATS[fmt][2]} l",
                      "Contrassegno Iva", GruppoMerc="TV", SottogruppoMerc=sub,
                      UnMisPrinc="NR", UnMisSec="22", Capacita=FORMATS[fmt][0], CodIvaArt="015",
                      CostoStandard=0.02, kind="stamp",
                      supplier_key="contrassegni" if sub == "CIA" else None)
    for code, descr, deposit_price, sale_price, opening in EMPTIES:
        w.add_art(code, descr, "Vuoto a rendere", GruppoMerc="TV", SottogruppoMerc="VUO",
                  UnMisPrinc="NR", CodIvaArt="022", ContropRicavi="5101005",
                  CostoStandard=round(sale_price * 0.6, 2), kind="empty", opening=opening,
                  supplier_key={"VUO001": "vetro", "VUO003": "accessori",
                                "VUO004": "accessori"}.get(code, "cartoni"))
        w.prices[("000", code, "98")] = deposit_price
        w.prices[("000", code, "99")] = sale_price

    # wines in bottle
    for ln in LINES:
        for vintage, fmts in ln["vintages"].items():
            for fmt in fmts.split():
                cap, d2, fshort = FORMATS[fmt]
                code = bottle_code(ln, vintage, fmt)
                vv = "" if vintage is None else str(vintage)
                base = ln["price"] * {"0375": 0.58, "0750": 1.0, "1000": 1.0, "1500": 2.25}[fmt]
                age = 0 if vintage is None else max(0, newest[ln["code"]] - 1 - vintage)
                p01 = money(base * (1 + 0.07 * age))
                stamp = ("CIV" + fmt) if ln["stamp"] else ""
                a = w.add_art(
                    code, (ln["name"] + " " + vv).strip(), d2 + " - " + TIPO_LABEL[ln["tipo"]],
                    UnMisPrinc="BT", Capacita=cap, PesoLordo=GROSS_KG[fmt], PesoNetto=cap,
                    GruppoMerc="VI", SottogruppoMerc=ln["sub"], CodStatistico=ln["stat"],
                    CodIvaArt="022", ContropRicavi=revenue_account(ln), CodCategoria=ln["cat"],
                    MaxMesiInvenduto="24", CostoStandard=round(base * 0.42, 2),
                    CodContrVendita=stamp, GradoColore=f"{ln['grado']:<6}{ln['colour']}",
                    TipoVino=ln["tipo"], AnnoProd=vv, PezziConfezione=PIECES[fmt],
                    NomenclaturaComb="22041000" if ln["tipo"] == "SPU" else "22042100",
                    DescrScontrino=" ".join(x for x in (ln["short"], vv[2:], fshort) if x),
                    GestioneLotti="1" if vintage is not None else "",
                    kind="bottle", line=ln["code"], vintage=vintage, fmt=fmt)
                if fmt == "1000":
                    a["CodVuoto"], a["CodContenitore"] = "VUO001", "VUO002"
                a["MassaUnitaria"] = GROSS_KG[fmt]
                for lst, k in (("01", 1.0), ("02", 1.15), ("04", 0.95)):
                    w.prices[("000", code, lst)] = money(p01 * k)
                w.prices[("001", code, "03")] = money(p01 * 1.75)
    # wines in bulk
    for ln in LINES:
        for vintage in ln["bulk"]:
            code = bulk_code(ln, vintage)
            if vintage is None:
                descr = BULK_NAME[ln["code"]]
            else:
                descr = f"{ln['short']} {vintage} sfuso"
            p = money(max(1.2, ln["price"] * 0.30))
            w.add_art(code, descr, "Vino sfuso in litri", UnMisPrinc="LT", Capacita=1.0,
                      PesoNetto=1.0, GruppoMerc="VS",
                      SottogruppoMerc={"SPU": "BIA", "DOL": "BIA"}.get(ln["sub"], ln["sub"]),
                      CodStatistico="SFUS", CodIvaArt="022", ContropRicavi=revenue_account(ln),
                      CodCategoria=ln["cat"], CodContrVendita="SFUSO",
                      GradoColore=f"{ln['grado']:<6}{ln['colour']}", TipoVino=ln["tipo"],
                      AnnoProd="" if vintage is None else str(vintage),
                      CostoStandard=round(p * 0.7, 2), kind="bulk", line=ln["code"],
                      vintage=vintage)
            if ln.get("bulk_sales"):
                w.art[code]["CodContenitore"] = "VUO003"
                w.prices[("000", code, "01")] = {"RTV": 1.30, "BTV": 1.20}[ln["code"]]
                w.prices[("000", code, "02")] = {"RTV": 1.60, "BTV": 1.50}[ln["code"]]
    # grapes, dry goods, oil, shop
    for code, descr in GRAPES:
        w.add_art(code, descr, "Uve da vinificare", UnMisPrinc="KG", GruppoMerc="UV",
                  SottogruppoMerc="UVA", CodStatistico="UVE", CodIvaArt="010",
                  CodCategoria="RIS001", CostoStandard=0.60 if code == "UVASANGIO" else 0.55,
                  kind="grape", supplier_key="uve")
    for code, descr, sub, unit, cost, skey, opening in DRY:
        w.add_art(code, descr, "", UnMisPrinc=unit, GruppoMerc="MC", SottogruppoMerc=sub,
                  CodStatistico="MATC", CodIvaArt="022", CostoStandard=cost,
                  kind="dry", supplier_key=skey, opening=opening)
    for code, descr, fmt, cost, p01 in OILS:
        cap = FORMATS[fmt][0]
        w.add_art(code, descr, FORMATS[fmt][1] + " - Olio EVO", UnMisPrinc="BT", Capacita=cap,
                  PesoNetto=cap, PesoLordo=GROSS_KG[fmt], GruppoMerc="OL", SottogruppoMerc="EVO",
                  CodStatistico="OLIO", CodIvaArt="004", ContropRicavi="5101003",
                  CodCategoria="CAO001", CostoStandard=cost, PezziConfezione=PIECES[fmt],
                  NomenclaturaComb="15092000", DescrScontrino=descr[:25].rstrip(),
                  MassaUnitaria=GROSS_KG[fmt], kind="oil", supplier_key="olio", fmt=fmt)
        w.prices[("000", code, "01")] = p01
        w.prices[("000", code, "02")] = money(p01 * 1.15)
        w.prices[("001", code, "03")] = money(p01 * 1.6)
    for code, descr, sub, unit, cost, shop_price, skey, vat in SHOP_ITEMS:
        w.add_art(code, descr, "", UnMisPrinc=unit, GruppoMerc="PS", SottogruppoMerc=sub,
                  CodStatistico="SPAC", CodIvaArt=vat, ContropRicavi="5101004",
                  CostoStandard=cost, DescrScontrino=descr[:25].rstrip(), kind="shop",
                  supplier_key=skey)
        w.prices[("001", code, "03")] = shop_price


def build_codes(w):
    """EAN-13 for the bottled goods (restricted-circulation prefix "20": in-house codes);
    a few 12-digit codes still without their check digit; large-retail customers' codes."""
    n = 0
    retail = [p for p in w.customers if p["ckind"] == "G"]
    for a in w.art.values():
        if a["kind"] not in ("bottle", "oil", "shop"):
            continue
        n += 1
        body = "2034567" + f"{n:05d}"
        if a["kind"] == "shop" and n % 2 == 0:
            w.codes.append((body, "05", "", a["CodArt"]))       # check digit still missing
        else:
            w.codes.append((ean13(body), "05", "", a["CodArt"]))
        if a["kind"] == "bottle" and a["line"] in ("SLB", "TFC", "RAU", "RTV", "BTV"):
            for i, p in enumerate(retail):
                own = ("GS" if i == 0 else "MT") + f"{n * 7 + 1000:06d}"
                w.codes.append((own, "03", p["code"], a["CodArt"]))
    # the old codes of the 1 l bottles, kept when the codes changed
    for a in w.art.values():
        if a["kind"] == "bottle" and a["fmt"] == "1000":
            w.codes.append(("V" + a["CodArt"][:3] + "1L", "01", "", a["CodArt"]))


def add_register_categories(w):
    """The article editor's register categories: wine categories of the vinification register,
    pseudo-articles "TV" whose subgroup is "R" and two characters."""
    GROUPS.append(("TV", "R01", "Registro vinificaz."))
    for code, descr in (("R01ROSSE", "Uve rosse vinificate"), ("R01BIANCHE", "Uve bianche vinificate")):
        w.add_art(code, descr, "Registro di vinificazione", GruppoMerc="TV", SottogruppoMerc="R01",
                  UnMisPrinc="LT", UnMisSec="LT", kind="pseudo")


def article_records(w, files, progressives):
    """The articles, as the movements leave them: the last purchase cost, and the bottles of a
    vintage sold out before the summer marked obsolete."""
    last_purchase = {}
    for m in files["movmag"]:
        if m["CodCausale"] == "010":
            last_purchase[m["CodArt"]] = m.get("Prezzo", 0.0)
    last_move = defaultdict(str)
    for m in files["movmag"]:
        last_move[m["CodArt"]] = max(last_move[m["CodArt"]], m["DataReg"])
    final = defaultdict(float)
    for (dep, code), c in progressives.items():
        final[code] += sum(c[f] for f in STOCK_IN) - sum(c[f] for f in STOCK_OUT)
    angart = LAY["RecAngart"].by_name
    for code, a in w.art.items():
        fields = {k: v for k, v in a.items() if k in angart}
        if code in last_purchase:
            fields["UltimoCostoAcq"] = last_purchase[code]
        if (a["kind"] == "bottle" and a["vintage"] is not None and abs(final[code]) < 1e-9
                and last_move[code] and last_move[code] < "20260601"):
            fields["Obsoleto"] = "1"
        files["angart"].append(make("RecAngart", fields))


def price_and_code_records(w, files):
    """The price lists and the additional codes: their three key groups always hold the same values."""
    for code, descr in PRICE_LISTS:
        files["anagrafe-listini"].append(make("RecAnaListino", dict(CodListino=code, DescrListino=descr)))
    for (dep, code, lst), price in sorted(w.prices.items()):
        files["listini"].append(make("RecListino", dict(
            DepListino=dep, CodArt=code, CodListino=lst, CodArt2=code, DepListino2=dep,
            CodListino2=lst, CodListino3=lst, DepListino3=dep, CodArt3=code, PrezzoListino=price)))
    for cod, kind, party, code in w.codes:
        files["codagg"].append(make("RecCodAgg", dict(
            CodAggiuntivo=cod, TipoCodAgg=kind, ClFoCodAgg=party, CodArt=code,
            CodArt2=code, TipoCodAgg2=kind, ClFoCodAgg2=party, CodAggiuntivo2=cod,
            TipoCodAgg3=kind, ClFoCodAgg3=party, CodAggiuntivo3=cod, CodArt3=code,
            QtaCodAgg=0.0, CodSelezione="", FlagPrezzoPeso="0")))
