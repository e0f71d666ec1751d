// The windows reading a dictionary published on a real PostgreSQL server, started for the
// test, against the same dictionary's text tables.
#include <random>

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include "connectiondescription.h"
#include "dictionaryoperations.h"
#include "direction.h"
#include "pgserver.h"
#include "searchplan.h"
#include "serverconnection.h"
#include "standins.h"
#include "store.h"
#include "termsuggestions.h"
#include "testsupport.h"
#include "windowdata.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Connection files naming the server, the value quoted as the connection files quote, with
// the Letter Starts of the tables published from `local`.
void writeServerFiles(const QString& directory, const QString& connection, const QString& local)
{
    QDir().mkpath(directory);
    QString quoted = connection;
    quoted.replace(u'"', u"\"\""_s);
    for (const QString& name : { u"d0.UDL"_s, u"d2.UDL"_s }) {
        auto published = ConnectionDescription::read(QDir(local).filePath(name), local);
        QVERIFY(published && published->letterStarts);
        QFile file(QDir(directory).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(u"[oledb]\r\n; the department's dictionary\r\nProvider=postgresql;Data Source=\"%1\";Letter Starts=%2\r\n"_s
                       .arg(quoted, *published->letterStarts)
                       .toUtf8());
    }
}

// Every row of a result, each field as text or "NULL", columns by the local result's names.
struct Reading {
    QStringList rows;
    QString failure;
};

Reading readAll(Store& store, const QString& recordSource, const QStringList& columns)
{
    auto result = store.execute(recordSource);
    if (!result)
        return { {}, result.failure().description };
    Reading reading;
    for (qsizetype row = 0;; ++row) {
        auto more = (*result)->hasRow(row);
        if (!more)
            return { {}, more.failure().description };
        if (!*more)
            break;
        QStringList fields;
        for (const QString& column : columns) {
            const int index = (*result)->columnIndex(column);
            const FieldValue value = index < 0 ? FieldValue { u"(no column)"_s, false } : (*result)->value(row, index);
            fields.append(value.null ? u"NULL"_s : value.text);
        }
        reading.rows.append(fields.join(u'|'));
    }
    auto count = (*result)->rowCount();
    if (!count || *count != reading.rows.size())
        reading.failure = u"rowCount %1 for %2 rows"_s.arg(count ? QString::number(*count) : count.failure().description).arg(reading.rows.size());
    return reading;
}

QStringList columnsOf(Store& store, const QString& recordSource)
{
    QStringList names;
    auto result = store.execute(recordSource);
    if (!result || !(*result)->hasRow(0))
        return names;
    for (const QString& name : { u"English"_s, u"Frensh"_s, u"num"_s, u"Subfield"_s, u"Label"_s, u"term"_s, u"longest"_s }) {
        if ((*result)->columnIndex(name) >= 0)
            names.append(name);
    }
    return names;
}

} // namespace

class TestServerStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyQueryTextGivesTheSameRows();
    void cursorsJumpAndStepAsOnTheTextTables();
    void theWindowsShowTheSameEntries();
    void theSessionOnlyReads();
    void failuresNameTheirCause();
    void servicesAndPasswordsComeFromTheUsersFiles();
    void aLostConnectionIsReportedThenMended();
    void aTableChangedByHandIsRefused();

private:
    QString serverDirectory(const QString& name, const QString& connection);

    std::unique_ptr<PgServer> m_server;
    QTemporaryDir m_dir;
    QString m_local;
    QString m_remote;
    QStringList m_words;
};

QString TestServerStore::serverDirectory(const QString& name, const QString& connection)
{
    const QString directory = m_dir.filePath(name);
    writeServerFiles(directory, connection, m_local);
    return directory;
}

void TestServerStore::initTestCase()
{
    m_server = std::make_unique<PgServer>();
    QVERIFY2(m_server->problem().isEmpty(), qPrintable(m_server->problem()));
    m_local = m_dir.filePath(u"local"_s);
    QCOMPARE(runProgram(QStringLiteral(TABLES_TOOL), { u"build"_s, QStringLiteral(SAMPLE_TERMS), m_local }).exitCode, 0);
    const ProgramRun published = runProgram(QStringLiteral(TABLES_TOOL), { u"publish"_s, m_local, m_server->connection() });
    QVERIFY2(published.exitCode == 0, qPrintable(published.output));
    // The desktops' role may read the dictionary and nothing more.
    QCOMPARE(m_server->psql(u"CREATE ROLE reader LOGIN; GRANT USAGE ON SCHEMA fr_en, en_fr TO reader; GRANT SELECT ON fr_en.ps, en_fr.ps TO reader"_s), QString());
    // The desktop's connection files, as the tool writes them: the server's Letter Starts are
    // those of the tables published.
    m_remote = m_dir.filePath(u"remote"_s);
    const ProgramRun connected = runProgram(QStringLiteral(TABLES_TOOL), { u"connect"_s, m_server->connection(u"postgres"_s, u"reader"_s), m_remote });
    QVERIFY2(connected.exitCode == 0, qPrintable(connected.output));
    QCOMPARE(connected.output, u"d0.UDL and d2.UDL in %1 read database postgres on %2, port %3\n"_s.arg(m_remote, m_server->socketFolder()).arg(m_server->port()));
    for (const QString& name : { u"d0.UDL"_s, u"d2.UDL"_s }) {
        auto local = ConnectionDescription::read(QDir(m_local).filePath(name), m_local);
        auto remote = ConnectionDescription::read(QDir(m_remote).filePath(name), m_remote);
        QVERIFY(local && remote);
        QCOMPARE(remote->serverConnection, m_server->connection(u"postgres"_s, u"reader"_s));
        QCOMPARE(remote->letterStarts, local->letterStarts);
    }
    const ProgramRun refused = runProgram(QStringLiteral(TABLES_TOOL), { u"connect"_s, m_server->connection() + u" password=secret"_s, m_dir.filePath(u"never"_s) });
    QCOMPARE(refused.exitCode, 2);
    QVERIFY2(refused.output.contains(u"holds a password"_s) && !QFileInfo::exists(m_dir.filePath(u"never"_s)), qPrintable(refused.output));

    // Words a user types: terms as they are, in capitals, their beginnings, misspelt, and
    // texts no entry has.
    auto terms = WindowData::rows(Direction::frenchToEnglish(), m_local, u"PS"_s);
    QVERIFY(terms);
    for (qsizetype row = 0; (*terms).result->hasRow(row).value(); row += 53) {
        const QString term = (*terms).result->value(row, (*terms).result->columnIndex(u"Frensh")).text;
        const QString english = (*terms).result->value(row, (*terms).result->columnIndex(u"English")).text;
        m_words << term << english << term.toUpper() << term.left(4) << english.left(3);
        if (term.size() > 4)
            m_words << term.left(2) + term.mid(3, 1) + term.mid(2, 1) + term.mid(4);
    }
    m_words << u"l'"_s << u"'"_s << u"''x"_s << u"zzzz"_s << u"ÉCOLE"_s << u"œdipe"_s << u"Œ"_s << u"ß"_s << u"a"_s << u"%"_s << u"_"_s << u"*"_s
            << u" "_s << u"9"_s << u"é"_s << u"\U0001F600"_s << u"x"_s.repeated(100) << u"anxiété généralisée et trouble panique avec agoraphobie, "_s.repeated(3);
}

void TestServerStore::everyQueryTextGivesTheSameRows()
{
    for (const Direction* direction : { &Direction::frenchToEnglish(), &Direction::englishToFrench() }) {
        WindowData local = WindowData::open(*direction, m_local);
        WindowData remote = WindowData::open(*direction, m_remote);
        QVERIFY(!local.loadFailure);
        QVERIFY2(!remote.loadFailure, qPrintable(remote.loadFailure ? remote.loadFailure->description : QString()));

        // The texts the windows send: the record sources, every query of every word's search
        // in the order the search sends them, the completion list's and the closest terms'.
        QStringList sources { direction->browseSource, direction->lookupSource, u"PS"_s, u"ps"_s, u"select * from PS order by %1"_s.arg(direction->searchField),
                              QString::fromStdString(SearchPlan::longestQuery(direction->texts)),
                              u"SELECT [%1] AS term FROM Ps WHERE [%1] IS NOT NULL ORDER BY [%1]"_s.arg(direction->searchField) };
        for (const QString& word : std::as_const(m_words)) {
            SearchPlan::run(
                direction->texts, word.toStdString(),
                [&](const std::string& query) {
                    sources.append(QString::fromStdString(query));
                    const Reading rows = readAll(*local.store, sources.last(), { direction->searchField });
                    return rows.rows.isEmpty() ? SearchPlan::Answer::Empty : SearchPlan::Answer::Found;
                },
                [] { return std::ptrdiff_t(0); });
            if (const std::string query = TermSuggestions::beginningsQuery(direction->texts, word.toStdString(), 40); !query.empty())
                sources.append(QString::fromStdString(query));
        }
        sources.removeDuplicates();
        QVERIFY(sources.size() > 400);
        int found = 0;
        for (const QString& source : std::as_const(sources)) {
            const QStringList columns = columnsOf(*local.store, source);
            const Reading expected = readAll(*local.store, source, columns);
            const Reading actual = readAll(*remote.store, source, columns);
            QVERIFY2(expected.failure.isEmpty(), qPrintable(source + u": "_s + expected.failure));
            QVERIFY2(actual.failure.isEmpty(), qPrintable(source + u": "_s + actual.failure));
            QVERIFY2(actual.rows == expected.rows,
                     qPrintable(u"%1: %2 rows, %3 expected; first %4, %5 expected"_s.arg(source)
                                    .arg(actual.rows.size())
                                    .arg(expected.rows.size())
                                    .arg(actual.rows.value(0), expected.rows.value(0))));
            found += expected.rows.isEmpty() ? 0 : 1;
        }
        QVERIFY2(found > 300, qPrintable(u"%1 of %2 texts found entries"_s.arg(found).arg(sources.size())));
    }
}

void TestServerStore::cursorsJumpAndStepAsOnTheTextTables()
{
    // Jumps deep into a result and back, steps either way, the last entry, as the browse
    // buttons and a search's placement move the cursors.
    std::mt19937 random(20261209);
    for (const Direction* direction : { &Direction::frenchToEnglish(), &Direction::englishToFrench() }) {
        for (const QString& source : { direction->browseSource, u"select * from Ps where [%1] Between 'a *'  and 'dz*' order by %1 ASC "_s.arg(direction->searchField) }) {
            WindowData local = WindowData::open(*direction, m_local);
            WindowData remote = WindowData::open(*direction, m_remote);
            for (WindowData* data : { &local, &remote }) {
                data->browse->setRecordSource(source);
                QVERIFY(data->browse->refresh());
            }
            const qsizetype count = local.browse->recordCount().value();
            QCOMPARE(remote.browse->recordCount().value(), count);
            QVERIFY(count > 1000);
            for (int step = 0; step < 400; ++step) {
                const int kind = step % 5;
                const qint64 distance = kind == 0 ? qint64(random() % count) - count / 2 : kind == 1 ? 1 : kind == 2 ? -1 : qint64(random() % 200) - 100;
                for (WindowData* data : { &local, &remote }) {
                    Cursor& cursor = *data->browse;
                    if (step % 97 == 0)
                        std::ignore = cursor.moveLast();
                    else if (step % 89 == 0)
                        std::ignore = cursor.moveFirst();
                    else if (!cursor.onEntry())
                        std::ignore = cursor.moveFirst();
                    else
                        std::ignore = distance == 1 ? cursor.moveNext() : distance == -1 ? cursor.movePrevious() : cursor.move(distance);
                }
                QCOMPARE(remote.browse->onEntry(), local.browse->onEntry());
                if (local.browse->onEntry()) {
                    for (const QString& field : { u"English"_s, u"Frensh"_s, u"num"_s, u"Label"_s })
                        QCOMPARE(remote.browse->field(field).value().text, local.browse->field(field).value().text);
                }
            }
        }
    }
}

void TestServerStore::theWindowsShowTheSameEntries()
{
    // The window's operations on both stores: every search, the browse buttons and the
    // letters show the same entries and the same messages.
    for (const Direction* direction : { &Direction::frenchToEnglish(), &Direction::englishToFrench() }) {
        QStringList transcripts;
        for (const QString& directory : { m_local, m_remote }) {
            WindowData data = WindowData::open(*direction, directory);
            FakeView view;
            RecordingPresenter presenter;
            RecordingBusyPointer busy;
            DictionaryOperations operations(*direction, *data.browse, *data.lookup, data.letterStarts, view, presenter, busy);
            QStringList shown;
            const auto note = [&](const QString& what) { shown.append(what + u": "_s + view.english + u" / "_s + view.french); };
            for (const QString& word : std::as_const(m_words)) {
                view.source = word;
                operations.cmdSearch_Click();
                note(u"search "_s + word);
                operations.cmdAvance_Click();
                note(u"next"_s);
            }
            for (int letter = 0; letter < 26; ++letter) {
                operations.letter_Click(letter);
                note(u"letter"_s);
                operations.cmdReculeRapidement_Click();
                note(u"back fast"_s);
            }
            operations.cmdDernier_Click();
            note(u"last"_s);
            operations.cmdAvance_Click();
            note(u"after the last"_s);
            operations.cmdPremier_Click();
            operations.cmdRecule_Click();
            note(u"before the first"_s);
            shown.append(presenter.messages);
            transcripts.append(shown.join(u'\n'));
        }
        const QStringList expected = transcripts[0].split(u'\n');
        const QStringList actual = transcripts[1].split(u'\n');
        for (qsizetype line = 0; line < std::min(expected.size(), actual.size()); ++line)
            QCOMPARE(actual[line], expected[line]);
        QCOMPARE(actual.size(), expected.size());
    }
}

void TestServerStore::theSessionOnlyReads()
{
    // The session the window opens refuses to write, whatever the role could do; and a role
    // with SELECT alone is all it needs, as the tests above read through one.
    auto session = ServerConnection::open(m_server->connection(), ServerConnection::Session { .readOnly = true, .statementMilliseconds = 5000 });
    QVERIFY(session);
    const Outcome written = (*session)->execute("CREATE TABLE fr_en.mine (x int)");
    QVERIFY(!written);
    QVERIFY2(written.failure().description.contains(u"read-only transaction"_s), qPrintable(written.failure().description));
    auto timeout = (*session)->select("SHOW statement_timeout");
    QVERIFY(timeout);
    QCOMPARE(timeout->cells.front().value(), std::string("5s"));

    // A statement the server refuses, prepared and run in one go, leaves the session usable;
    // run again, it is refused again the same way.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto refused = (*session)->select("SELECT frensh FROM fr_en.ps WHERE no_such_column = $1", { { "x", false } });
        QVERIFY(!refused);
        QVERIFY2(refused.failure().description.contains(u"column \"no_such_column\" does not exist"_s), qPrintable(refused.failure().description));
        auto stillThere = (*session)->select("SELECT frensh FROM fr_en.ps WHERE place = $1::integer", { { "3", false } });
        QVERIFY2(stillThere && stillThere->count == 1, qPrintable(stillThere ? QString() : stillThere.failure().description));
    }
    auto slow = (*session)->select("SELECT pg_sleep($1::float8)", { { "6", false } });
    QVERIFY(!slow);
    QVERIFY2(slow.failure().description.contains(u"canceling statement due to statement timeout"_s), qPrintable(slow.failure().description));

    // Only the program's own query shapes go to the server.
    WindowData remote = WindowData::open(Direction::frenchToEnglish(), m_remote);
    QVERIFY(remote.store);
    for (const auto& [text, reason] : { std::pair { u"DELETE FROM PS"_s, u"the text is neither a table name nor a select query"_s },
                                        std::pair { u"select * from PS; drop table PS"_s, u"\"drop\" is not understood here"_s },
                                        std::pair { u"select * from p1.txt"_s, u"the table p1.txt is not published on the server: only PS is"_s },
                                        std::pair { u"select * from PS where English = 'x'"_s, u"only frensh can be compared on the server, not English"_s },
                                        std::pair { u"select * from PS where [Frensh] = 'x' or 1=1"_s, u"\"or\" is not understood here"_s },
                                        std::pair { u"select * from PS order by Frensh desc"_s, u"descending order is not understood"_s },
                                        std::pair { u"select * from PS where [Frensh] = 'x"_s, u"a quoted text without its closing quote"_s } }) {
        auto result = remote.store->execute(text);
        QVERIFY2(!result, qPrintable(text));
        QCOMPARE(result.failure().number, int(FailureNumber::QueryFailed));
        QCOMPARE(result.failure().description, u"the query \"%1\" cannot be run on the server: %2"_s.arg(text, reason));
    }
}

void TestServerStore::failuresNameTheirCause()
{
    const auto openFailure = [](const QString& directory) -> QString {
        WindowData data = WindowData::open(Direction::frenchToEnglish(), directory);
        if (!data.loadFailure)
            return u"(opened)"_s;
        // The closed cursor reports the same cause when a button is pressed.
        const Outcome moved = data.browse->moveNext();
        if (moved || !moved.failure().description.contains(data.loadFailure->description))
            return u"(the cursor reports something else: %1)"_s.arg(moved.failure().description);
        return QString::number(data.loadFailure->number) + u' ' + data.loadFailure->description;
    };

    // Nobody listens on this port: refused at once, not after a long wait.
    QString failure = openFailure(serverDirectory(u"unreachable"_s, u"host=%1 port=1 dbname=postgres user=reader"_s.arg(m_server->socketFolder())));
    QVERIFY2(failure.startsWith(u"3051 "_s) && failure.contains(u"cannot connect to the server"_s) && failure.contains(u"No such file or directory"_s),
             qPrintable(failure));

    QCOMPARE(m_server->authenticateFirst("local all refused reject"), QString());
    QCOMPARE(m_server->psql(u"CREATE ROLE refused LOGIN"_s), QString());
    failure = openFailure(serverDirectory(u"refused"_s, m_server->connection(u"postgres"_s, u"refused"_s)));
    QVERIFY2(failure.contains(u"pg_hba.conf rejects connection"_s) && failure.contains(u"refused"_s), qPrintable(failure));

    failure = openFailure(serverDirectory(u"nobody"_s, m_server->connection(u"postgres"_s, u"nosuchrole"_s)));
    QVERIFY2(failure.contains(u"role \"nosuchrole\" does not exist"_s), qPrintable(failure));

    failure = openFailure(serverDirectory(u"unpublished"_s, m_server->connection(u"template1"_s, u"reader"_s)));
    QVERIFY2(failure.startsWith(u"3024 "_s) && failure.contains(u"the dictionary's table fr_en.ps is not on the server (database template1 on "_s)
                 && failure.contains(u"publish it there with evelmora-tables publish"_s),
             qPrintable(failure));

    QCOMPARE(m_server->psql(u"CREATE ROLE outsider LOGIN; GRANT USAGE ON SCHEMA fr_en TO outsider"_s), QString());
    failure = openFailure(serverDirectory(u"outsider"_s, m_server->connection(u"postgres"_s, u"outsider"_s)));
    QVERIFY2(failure.contains(u"does not let this user read fr_en.ps: the role needs SELECT on it"_s), qPrintable(failure));

    // Allowed to read the table but not to use its schema: the same message, not the server's SQL.
    QCOMPARE(m_server->psql(u"CREATE ROLE stranger LOGIN; GRANT SELECT ON fr_en.ps TO stranger"_s), QString());
    failure = openFailure(serverDirectory(u"stranger"_s, m_server->connection(u"postgres"_s, u"stranger"_s)));
    QVERIFY2(failure.startsWith(u"3051 "_s) && failure.contains(u"the role needs SELECT on it and USAGE on its schema"_s), qPrintable(failure));

    failure = openFailure(serverDirectory(u"password"_s, m_server->connection(u"postgres"_s, u"reader"_s) + u" password=secret"_s));
    QVERIFY2(failure.startsWith(u"3709 "_s) && failure.contains(u"holds a password: keep it in ~/.pgpass"_s) && !failure.contains(u"secret"_s), qPrintable(failure));
    failure = openFailure(serverDirectory(u"uripassword"_s, u"postgresql://reader:secret@localhost/postgres"_s));
    QVERIFY2(failure.contains(u"holds a password"_s) && !failure.contains(u"secret"_s), qPrintable(failure));
    failure = openFailure(serverDirectory(u"malformed"_s, u"host='unclosed"_s));
    QVERIFY2(failure.startsWith(u"3709 "_s) && failure.contains(u"cannot be read: unterminated quoted string"_s), qPrintable(failure));

    // An empty Data Source is a fault of the connection file itself.
    const QString empty = m_dir.filePath(u"empty"_s);
    QDir().mkpath(empty);
    QFile udl(QDir(empty).filePath(u"d0.UDL"_s));
    QVERIFY(udl.open(QIODevice::WriteOnly));
    udl.write("Provider=postgresql;Data Source=\"  \"\r\n");
    udl.close();
    QVERIFY2(openFailure(empty).contains(u"Provider=postgresql needs a Data Source with the server's connection string"_s), qPrintable(openFailure(empty)));
}

void TestServerStore::servicesAndPasswordsComeFromTheUsersFiles()
{
    // A service named in the user's pg_service.conf, and a role that must give a password,
    // which comes from the user's password file and nowhere else.
    QTemporaryDir home;
    const QString services = home.filePath(u"pg_service.conf"_s);
    const QString passwords = home.filePath(u"pgpass"_s);
    writeTextFile(home.path(), u"pg_service.conf"_s,
                  u"[psychology]\nhost=%1\nport=%2\ndbname=postgres\nuser=keeper\n"_s.arg(m_server->socketFolder()).arg(m_server->port()).toUtf8());
    QCOMPARE(m_server->psql(u"CREATE ROLE keeper LOGIN PASSWORD 'kept secret'; GRANT USAGE ON SCHEMA fr_en, en_fr TO keeper; "
                            "GRANT SELECT ON fr_en.ps, en_fr.ps TO keeper"_s),
             QString());
    QCOMPARE(m_server->authenticateFirst("local all keeper scram-sha-256"), QString());
    qputenv("PGSERVICEFILE", QFile::encodeName(services));
    qputenv("PGPASSFILE", QFile::encodeName(passwords));
    const auto unset = qScopeGuard([] {
        qunsetenv("PGSERVICEFILE");
        qunsetenv("PGPASSFILE");
    });
    const QString directory = serverDirectory(u"service"_s, u"service=psychology"_s);

    WindowData refused = WindowData::open(Direction::frenchToEnglish(), directory);
    QVERIFY(refused.loadFailure);
    QVERIFY2(refused.loadFailure->description.contains(u"no password supplied"_s), qPrintable(refused.loadFailure->description));

    writeTextFile(home.path(), u"pgpass"_s, "*:*:*:keeper:kept secret\n");
    QVERIFY(QFile::setPermissions(passwords, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    WindowData data = WindowData::open(Direction::frenchToEnglish(), directory);
    QVERIFY2(!data.loadFailure, qPrintable(data.loadFailure ? data.loadFailure->description : QString()));
    QCOMPARE(data.browse->field(u"Frensh").value().text, u"16PF"_s);

    writeTextFile(home.path(), u"pgpass"_s, "*:*:*:keeper:wrong\n");
    WindowData wrong = WindowData::open(Direction::frenchToEnglish(), directory);
    QVERIFY(wrong.loadFailure);
    QVERIFY2(wrong.loadFailure->description.contains(u"password authentication failed for user \"keeper\""_s), qPrintable(wrong.loadFailure->description));
}

void TestServerStore::aLostConnectionIsReportedThenMended()
{
    WindowData data = WindowData::open(Direction::frenchToEnglish(), m_remote);
    QVERIFY(!data.loadFailure);
    FakeView view;
    RecordingPresenter presenter;
    RecordingBusyPointer busy;
    DictionaryOperations operations(Direction::frenchToEnglish(), *data.browse, *data.lookup, data.letterStarts, view, presenter, busy);
    view.source = u"déni"_s;
    operations.cmdSearch_Click();
    QCOMPARE(view.french, u"déni"_s);
    QVERIFY(presenter.messages.isEmpty());

    // The administrator ends every reader's session, as a server restart would.
    QCOMPARE(m_server->psql(u"SELECT count(pg_terminate_backend(pid)) > 0 FROM pg_stat_activity WHERE usename = 'reader'"_s), u"t\n"_s);
    view.source = u"sevrage"_s;
    operations.cmdSearch_Click();
    QCOMPARE(presenter.messages.size(), 1);
    QVERIFY2(presenter.messages.front().contains(u"the connection to the server was lost"_s), qPrintable(presenter.messages.front()));
    QVERIFY2(presenter.messages.front().contains(u"the next operation connects again"_s), qPrintable(presenter.messages.front()));

    operations.cmdSearch_Click();
    QCOMPARE(presenter.messages.size(), 1);
    QCOMPARE(view.french, u"sevrage"_s);
    const QString found = view.english;
    operations.cmdAvance_Click();
    QCOMPARE(presenter.messages.size(), 1);
    QVERIFY(view.english != found);
}

void TestServerStore::aTableChangedByHandIsRefused()
{
    // Order columns that no longer hold whole numbers, as a hand-made change could leave them:
    // refused with a message, never a crash.
    QCOMPARE(m_server->psql(u"CREATE DATABASE tampered"_s), QString());
    const ProgramRun published = runProgram(QStringLiteral(TABLES_TOOL), { u"publish"_s, m_local, m_server->connection(u"tampered"_s) });
    QVERIFY2(published.exitCode == 0, qPrintable(published.output));
    QProcess psql;
    psql.start(u"psql"_s, { u"-X"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-d"_s, m_server->connection(u"tampered"_s), u"-c"_s,
                            u"ALTER TABLE fr_en.ps ALTER COLUMN place TYPE numeric; UPDATE fr_en.ps SET place = 'NaN' WHERE place = 0"_s });
    QVERIFY(psql.waitForFinished(60000) && psql.exitCode() == 0);
    WindowData data = WindowData::open(Direction::frenchToEnglish(), serverDirectory(u"tampered"_s, m_server->connection(u"tampered"_s)));
    QVERIFY(!data.loadFailure);
    FakeView view;
    RecordingPresenter presenter;
    RecordingBusyPointer busy;
    DictionaryOperations operations(Direction::frenchToEnglish(), *data.browse, *data.lookup, data.letterStarts, view, presenter, busy);
    view.source = u"16PF"_s; // the entry whose place is no longer a number
    operations.cmdSearch_Click();
    QCOMPARE(presenter.messages.size(), 1);
    QVERIFY2(presenter.messages.front().startsWith(u"3274"_s) && presenter.messages.front().contains(u"fr_en.ps on the server holds place \"NaN\", not a whole number"_s),
             qPrintable(presenter.messages.front()));
}

QTEST_GUILESS_MAIN(TestServerStore)
#include "tst_serverstore.moc"
