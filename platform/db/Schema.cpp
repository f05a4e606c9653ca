/*
 * Renders table definitions, and schema statements written in Jet's dialect, as SQLite DDL text.
 * CREATE TABLE text is parsed into a TableDef and then takes the same path as buildSchema's ready
 * definitions, through tableStatements and columnDefinition, so both give a column the same
 * checks. CREATE INDEX, DROP TABLE and ALTER TABLE ADD act on tables already made and are rendered
 * directly. Parsing unquotes each name and rendering quotes it again. buildSchema runs its
 * statements itself, while schemaStatements only returns them for the caller to run.
 */
#include "platform/db/Schema.h"

#include "platform/db/Sqlite.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>

namespace cellarix::db::detail {

namespace {

// SQLite takes only an affinity from these names and enforces neither the length in TEXT(50) nor
// the date type. The checks added by columnDefinition do that, which is why both places replace a
// size of 0 or less with 255.
QString typeName(const FieldDef& f)
{
    switch (f.type) {
    case FieldType::Text: return QStringLiteral("TEXT(%1)").arg(f.size > 0 ? f.size : 255);
    case FieldType::Long: return QStringLiteral("INTEGER");
    case FieldType::Double: return QStringLiteral("DOUBLE");
    case FieldType::Date: return QStringLiteral("DATETIME");
    }
    return {};
}

// The column of a new table, with its rules as named checks that errorOf turns into numbers.
QString columnDefinition(const FieldDef& f, bool inRequiredIndex)
{
    const QString q = quoted(f.name);
    // The constraint's name carries the rule and the field, as in "len:Nome", because the name is
    // what SQLite reports when a check fails. Changing a prefix here changes what the error
    // translation has to recognise.
    const auto check = [&f](const char* rule, const QString& condition) {
        return QStringLiteral(" CONSTRAINT %1 CHECK(%2)")
            .arg(quoted(QLatin1String(rule) + QLatin1Char(':') + f.name), condition);
    };
    QString sql = q + QLatin1Char(' ') + typeName(f);
    switch (f.type) {
    case FieldType::Text:
        // The collation must be registered on the connection that runs the statement, or SQLite
        // refuses the table.
        sql += QStringLiteral(" COLLATE JET");
        // A CHECK fails only when it is false. For NULL the length is NULL, so the value passes
        // both this rule and the next; refusing NULL is left to the "req" check and NOT NULL.
        sql += check("len", QStringLiteral("length(%1) <= %2").arg(q).arg(f.size > 0 ? f.size : 255));
        if (!f.allowZeroLength) sql += check("zl", QStringLiteral("length(%1) > 0").arg(q));
        break;
    case FieldType::Long:
        // SQLite integers have 64 bits, so the range is stated to keep to 32. Affinity is applied
        // first: 3.0 is stored as 3 and passes, 3.5 stays real and fails, and 2147483648 fails the
        // range.
        sql += check("type", QStringLiteral("%1 IS NULL OR (typeof(%1) = 'integer' AND %1 BETWEEN "
                                            "-2147483648 AND 2147483647)").arg(q));
        break;
    case FieldType::Double:
        // typeof gives the string 'null' for NULL, never NULL itself, so 'null' must be in the
        // list for an empty field to be accepted.
        sql += check("type", QStringLiteral("typeof(%1) IN ('real', 'integer', 'null')").arg(q));
        break;
    case FieldType::Date:
        // Dates are kept as text with the year first. The final star lets a time follow:
        // '2024-01-05' and '2024-01-05 10:30' pass, '5/1/2024' does not.
        sql += check("type", QStringLiteral("%1 IS NULL OR (typeof(%1) = 'text' AND %1 GLOB "
                                            "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*')").arg(q));
        break;
    }
    // A unique index in SQLite accepts several NULLs, so the columns of a primary or required
    // index need this rule of their own.
    if (inRequiredIndex) sql += check("req", q + QStringLiteral(" IS NOT NULL"));
    if (f.required) sql += QStringLiteral(" NOT NULL");
    return sql;
}

// The statements that make one table with its indexes, as create makes them: the primary index
// first, so that it is the first unique index of the table.
QStringList tableStatements(const TableDef& t)
{
    if (t.name.trimmed().isEmpty() || t.fields.isEmpty()) throw DbError(err::SyntaxError, QStringLiteral("Definizione di tabella non valida."));
    QSet<QString> names, required;
    for (const FieldDef& f : t.fields) names.insert(f.name.toLower());
    // Goes before the columns are rendered, since they need the finished set of required fields.
    // Names are compared in lower case, so an index on "ID" finds the field "Id"; one on an
    // unknown field throws before any statement is produced.
    for (const IndexDef& ix : t.indexes) {
        for (const QString& field : ix.fields) {
            if (!names.contains(field.toLower())) throw errorIn(err::ItemNotFound, field, t.name);
            if (ix.required || ix.primary) required.insert(field.toLower());
        }
    }
    QStringList columns;
    for (const FieldDef& f : t.fields) columns << columnDefinition(f, required.contains(f.name.toLower()));
    QStringList statements{QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(t.name), columns.join(QStringLiteral(", ")))};
    QList<IndexDef> indexes = t.indexes;
    // Stable, so the other indexes keep their order: A, PrimaryKey, B becomes PrimaryKey, A, B.
    // The primary index is an ordinary UNIQUE index, not a PRIMARY KEY clause, and its place is
    // what sets it apart.
    std::stable_partition(indexes.begin(), indexes.end(), [](const IndexDef& ix) { return ix.primary; });
    for (const IndexDef& ix : std::as_const(indexes)) {
        QStringList cols;
        for (const QString& field : ix.fields) cols << quoted(field);
        // Index names belong to their table; SQLite's are per database.
        statements << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                          .arg(ix.primary || ix.unique ? QStringLiteral("UNIQUE ") : QString(),
                               quoted(t.name + QLatin1Char(':') + ix.name), quoted(t.name),
                               cols.join(QStringLiteral(", ")));
    }
    return statements;
}

}  // namespace

// The connection must have no transaction open, as BEGIN does not nest. tableStatements throws on
// an invalid definition before COMMIT is reached, so no table becomes permanent; ending the open
// transaction is then left to the caller.
void buildSchema(sqlite3* db, const QList<TableDef>& tables, const QString& path)
{
    run(db, QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId), path);
    run(db, QStringLiteral("BEGIN"), path);
    for (const TableDef& t : tables)
        for (const QString& statement : tableStatements(t)) run(db, statement, path);
    run(db, QStringLiteral("COMMIT"), path);
}

namespace {

// ---- Jet's schema statements ----

const QString kName = QStringLiteral(R"((\[[^\]]+\]|"[^"]+"|[A-Za-z_][\w]*))");

// Strips one pair of delimiters, so [Data ordine] gives Data ordine. The result is a bare name and
// must go through quoted before it enters a statement.
QString unquoted(const QString& name)
{
    if ((name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']'))) ||
        (name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"'))))
        return name.mid(1, name.size() - 2);
    return name;
}

// The pattern must cover the whole text, apart from a final semicolon and blanks, so trailing
// words make the match fail. kName holds a capture group of its own, so each use of it in a
// pattern shifts the numbers of the groups after it.
QRegularExpression statementPattern(const QString& pattern)
{
    return QRegularExpression(QLatin1Char('^') + pattern + QStringLiteral(R"(\s*;?\s*$)"),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

// The parts of a list split at the commas outside brackets and parentheses.
QStringList splitList(const QString& text)
{
    QStringList parts;
    QString part;
    int depth = 0;
    bool bracket = false;
    for (const QChar ch : text) {
        // Inside brackets, parentheses and commas are plain text: "[Prezzo (netto, lordo)] DOUBLE,
        // Nome TEXT(50)" gives two parts.
        if (ch == QLatin1Char('[')) bracket = true;
        else if (ch == QLatin1Char(']')) bracket = false;
        else if (!bracket && ch == QLatin1Char('(')) ++depth;
        else if (!bracket && ch == QLatin1Char(')')) --depth;
        if (ch == QLatin1Char(',') && depth == 0 && !bracket) {
            parts << part.trimmed();
            part.clear();
        } else {
            part += ch;
        }
    }
    // Added even when empty, so a trailing comma or an empty list yields an empty part, which the
    // name and field patterns then refuse.
    parts << part.trimmed();
    return parts;
}

// A sort direction is accepted but not kept: "A, [B c] DESC" gives A and B c. The caller passes
// the error number to throw for a part that is not a name.
QStringList nameList(const QString& text, int syntaxError)
{
    static const QRegularExpression one(QLatin1Char('^') + kName + QStringLiteral(R"((?:\s+(?:ASC|DESC))?$)"),
                                        QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (const QString& part : splitList(text)) {
        const auto m = one.match(part);
        if (!m.hasMatch()) throw error(syntaxError);
        names << unquoted(m.captured(1));
    }
    return names;
}

// A field definition; a PRIMARY KEY or UNIQUE after it makes an index of that field.
FieldDef fieldDefinition(const QString& text, std::optional<IndexDef>& index)
{
    // The groups are name, type, size and the remaining words: "Nome TEXT(50) NOT NULL" gives
    // Nome, TEXT, 50 and NOT NULL.
    static const QRegularExpression def(
        QLatin1Char('^') + kName + QStringLiteral(R"(\s+([A-Za-z]+)\s*(?:\(\s*(\d+)\s*\))?\s*(.*)$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression notNull(QStringLiteral(R"(\bNOT\s+NULL\b)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression primary(QStringLiteral(R"(\bPRIMARY\s+KEY\b)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression unique(QStringLiteral(R"(\bUNIQUE\b)"), QRegularExpression::CaseInsensitiveOption);
    // The remaining words must all be among these, so DEFAULT 0, or the second word of DOUBLE
    // PRECISION, is a syntax error instead of being silently dropped.
    static const QRegularExpression known(QStringLiteral(R"(^(?:\s*(?:NOT\s+NULL|NULL|PRIMARY\s+KEY|UNIQUE))*\s*$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = def.match(text);
    if (!m.hasMatch() || !known.match(m.captured(4)).hasMatch()) throw error(err::FieldSyntax);
    FieldDef f;
    f.name = unquoted(m.captured(1));
    const QString type = m.captured(2).toUpper();
    static const QStringList texts{QStringLiteral("TEXT"), QStringLiteral("CHAR"), QStringLiteral("VARCHAR"),
                                   QStringLiteral("STRING"), QStringLiteral("ALPHANUMERIC")};
    static const QStringList longs{QStringLiteral("LONG"), QStringLiteral("INTEGER"), QStringLiteral("INT"),
                                   QStringLiteral("SHORT"), QStringLiteral("SMALLINT"), QStringLiteral("BYTE"),
                                   QStringLiteral("COUNTER"), QStringLiteral("AUTOINCREMENT")};
    static const QStringList doubles{QStringLiteral("DOUBLE"), QStringLiteral("FLOAT"), QStringLiteral("REAL"),
                                     QStringLiteral("SINGLE"), QStringLiteral("CURRENCY"), QStringLiteral("NUMERIC")};
    if (texts.contains(type)) {
        f.type = FieldType::Text;
        // toInt returns 0 for a number too large for an int, so the range test below catches that
        // too. TEXT(0) has to be refused here, because columnDefinition would read a size of 0 as
        // 255.
        f.size = m.captured(3).isEmpty() ? 255 : m.captured(3).toInt();
        if (f.size < 1 || f.size > 255) throw error(err::FieldSyntax);
        // Text fields made by a statement take "", as the engine's own statements make them.
        f.allowZeroLength = true;
    } else if (longs.contains(type)) {
        f.type = FieldType::Long;
    } else if (doubles.contains(type)) {
        f.type = FieldType::Double;
    } else if (type == QLatin1String("DATETIME") || type == QLatin1String("DATE")) {
        f.type = FieldType::Date;
    } else {
        throw error(err::FieldSyntax);
    }
    f.required = notNull.match(m.captured(4)).hasMatch();
    const bool isPrimary = primary.match(m.captured(4)).hasMatch();
    // Assigned only when one of the words is present, so the caller must pass an empty optional.
    // PRIMARY KEY prevails when both are written, giving one index that is also required.
    if (isPrimary || unique.match(m.captured(4)).hasMatch())
        index = IndexDef{isPrimary ? QStringLiteral("PrimaryKey") : f.name, {f.name}, isPrimary, true, isPrimary};
    return f;
}

TableDef createTable(const QString& name, const QString& body)
{
    static const QRegularExpression constraint(
        QStringLiteral(R"(^CONSTRAINT\s+)") + kName + QStringLiteral(R"(\s+(PRIMARY\s+KEY|UNIQUE)\s*\((.*)\)$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    TableDef t;
    t.name = name;
    for (const QString& part : splitList(body)) {
        // Tested before the part is read as a field. Constraints other than PRIMARY KEY and
        // UNIQUE, such as FOREIGN KEY, fail the pattern and throw.
        if (part.startsWith(QLatin1String("CONSTRAINT"), Qt::CaseInsensitive)) {
            const auto m = constraint.match(part);
            if (!m.hasMatch()) throw error(err::CreateSyntax);
            const bool isPrimary = m.captured(2).startsWith(QLatin1String("P"), Qt::CaseInsensitive);
            t.indexes << IndexDef{unquoted(m.captured(1)), nameList(m.captured(3), err::CreateSyntax), isPrimary,
                                  true, isPrimary};
            continue;
        }
        // Declared inside the loop so that one field's index is not added again for the next.
        std::optional<IndexDef> index;
        t.fields << fieldDefinition(part, index);
        if (index) t.indexes << *index;
    }
    return t;
}

}  // namespace

// The first word selects the branch, so a malformed CREATE, DROP or ALTER gets the syntax error of
// its own kind. Text with no leading word, or an unknown one, is an invalid statement.
QStringList schemaStatements(const QString& sql)
{
    static const QRegularExpression createTableRe =
        statementPattern(QStringLiteral(R"(\s*CREATE\s+TABLE\s+)") + kName + QStringLiteral(R"(\s*\((.*)\))"));
    // Groups: 1 UNIQUE, 2 index, 3 table, 4 fields, 5 WITH PRIMARY.
    static const QRegularExpression createIndexRe = statementPattern(
        QStringLiteral(R"(\s*CREATE\s+(UNIQUE\s+)?INDEX\s+)") + kName + QStringLiteral(R"(\s+ON\s+)") + kName +
        QStringLiteral(R"(\s*\((.*)\)(\s+WITH\s+PRIMARY)?)"));
    static const QRegularExpression dropTableRe =
        statementPattern(QStringLiteral(R"(\s*DROP\s+TABLE\s+)") + kName);
    // The definition is matched lazily, so a final semicolon stays out of it; fieldDefinition
    // would refuse one.
    static const QRegularExpression alterAddRe = statementPattern(
        QStringLiteral(R"(\s*ALTER\s+TABLE\s+)") + kName + QStringLiteral(R"(\s+ADD\s+(?:COLUMN\s+)?(.*?))"));
    static const QRegularExpression first(QStringLiteral(R"(^\s*(\w+))"));
    const QString word = first.match(sql).captured(1).toUpper();
    if (word == QLatin1String("CREATE")) {
        if (const auto m = createTableRe.match(sql); m.hasMatch())
            return tableStatements(createTable(unquoted(m.captured(1)), m.captured(2)));
        if (const auto m = createIndexRe.match(sql); m.hasMatch()) {
            const QString table = unquoted(m.captured(3));
            const QStringList fields = nameList(m.captured(4), err::CreateSyntax);
            QStringList cols;
            for (const QString& field : fields) cols << quoted(field);
            // An optional group that took no part in the match is captured as empty, so either
            // UNIQUE or WITH PRIMARY makes the index unique.
            const bool unique = !m.captured(1).isEmpty() || !m.captured(5).isEmpty();
            return {QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                        .arg(unique ? QStringLiteral("UNIQUE ") : QString(),
                             quoted(table + QLatin1Char(':') + unquoted(m.captured(2))), quoted(table),
                             cols.join(QStringLiteral(", ")))};
        }
        throw error(err::CreateSyntax);
    }
    if (word == QLatin1String("DROP")) {
        const auto m = dropTableRe.match(sql);
        if (!m.hasMatch()) throw error(err::DropSyntax);
        return {QStringLiteral("DROP TABLE ") + quoted(unquoted(m.captured(1)))};
    }
    if (word == QLatin1String("ALTER")) {
        const auto m = alterAddRe.match(sql);
        // Without this test, ADD CONSTRAINT u UNIQUE (A) would be read as a field named CONSTRAINT
        // of type u and reported as a field error.
        if (!m.hasMatch() || m.captured(2).startsWith(QLatin1String("CONSTRAINT"), Qt::CaseInsensitive))
            throw error(err::AlterSyntax);
        std::optional<IndexDef> index;
        const FieldDef f = fieldDefinition(m.captured(2), index);
        // One ADD COLUMN statement cannot also create an index, so PRIMARY KEY or UNIQUE on the
        // new field is refused. With no index on the column, no "req" check is needed either.
        if (index) throw error(err::AlterSyntax);
        return {QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoted(unquoted(m.captured(1))), columnDefinition(f, false))};
    }
    static const QStringList data{QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                                  QStringLiteral("SELECT")};
    // Data statements return an empty list, which tells the caller that this is not a schema
    // statement.
    if (!data.contains(word)) throw error(err::InvalidStatement);
    return {};
}

}  // namespace cellarix::db::detail
