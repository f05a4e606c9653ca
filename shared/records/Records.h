#pragma once
// Every host record type and the Record class that reads and writes their images.
#include "shared/records/ArticleRecords.h"
#include "shared/records/DocumentRecords.h"
#include "shared/records/MovementRow.h"
#include "shared/records/PartyRecords.h"
#include "shared/records/PriceCodeRecords.h"
#include "shared/records/Record.h"
#include "shared/records/RecordType.h"
#include "shared/records/TableRecords.h"
