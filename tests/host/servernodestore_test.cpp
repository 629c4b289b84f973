// The inventory on a PostgreSQL monitoring database built from the shipped structure file:
// - store locations are told apart by their scheme, and a location without a database, or a
//   database without the Nodes table, is refused with a message that says what to do;
// - rows follow the SQLite store's rules (add, skip known addresses, update with Overwrite, skip
//   rows without an address) and a rolled-back import leaves nothing;
// - a row the server refuses (a name too long for its column) is skipped alone and the import
//   goes on in the same transaction;
// - a connection cut mid-import fails the store with a clear message, the commit is refused and
//   the database keeps exactly the nodes it had before the import;
// - dialog server names become the store locations that reach the same server;
// - with MGIMPORT8_TEST_MSSQL, the same on a real SQL Server built from its structure files.
#include "nodestore/servernodestore.h"

#include "pgcluster.h"
#include "testsupport.h"

#include "common/connectionstring.h"
#include "engine/libraryaccess.h"
#include "sqladmin/managementserver.h"
#include <MGImport8/importrow.h>
#include <MGImport8/sqladmin.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace NodeInventory;
using MGImport8::Test::PgCluster;

namespace {

const QString structureFile = QStringLiteral(MGIMPORT8_SHIPPED_FILES
                                             "/MonitoringDatabase.PostgreSQL.xml");

// A monitoring database built through SQLAdmin, as the Database dialog builds it.
QString monitoringDatabase(PgCluster *cluster, const QString &name)
{
    MGImport8::SQLAdmin admin;
    admin.setServerType(MGImport8::SQLAdmin::PostgreSqlType);
    admin.setServerName(cluster->socketServerName());
    admin.setUseIntegratedNTSecurity(true);
    EXPECT_TRUE(admin.Connect(false)) << admin.LastError().toStdString();
    EXPECT_TRUE(admin.BuildDatabase(name, u"/tmp"_s, structureFile))
        << admin.LastError().toStdString();
    return u"postgresql:///%1?host=%2&port=%3"_s.arg(name, cluster->socketFolder(),
                                                     QString::number(cluster->port()));
}

std::unique_ptr<MGImport8::ImportRow> row(const QString &ip, const QString &name,
                                          const QString &site = QString())
{
    auto made = std::make_unique<MGImport8::ImportRow>();
    MGImport8::LibraryAccess::AddColumn(*made, u"IP"_s, ip);
    MGImport8::LibraryAccess::AddColumn(*made, u"Name"_s, name);
    if (!site.isEmpty())
        MGImport8::LibraryAccess::AddColumn(*made, u"Site"_s, site);
    return made;
}

QString outcomes(InventoryStore &store, const QList<std::pair<QString, QString>> &rows,
                 bool overwrite)
{
    QStringList statuses;
    for (const auto &[ip, name] : rows)
        statuses.append(store.apply(*row(ip, name), u"IP"_s, overwrite).status);
    return statuses.join(u" | "_s);
}

} // namespace

TEST(ServerNodeStoreLocation, SchemesChooseTheStoreAndBadLocationsSayWhy)
{
    const struct
    {
        QString location;
        ServerNodeStore::Kind kind;
    } kinds[] = {
        {u"postgresql://inventory@db.example.org/monitoring"_s, ServerNodeStore::Kind::PostgreSQL},
        {u"POSTGRES://db/monitoring"_s, ServerNodeStore::Kind::PostgreSQL},
        {u"sqlserver://sa@db\\SQL/monitoring"_s, ServerNodeStore::Kind::SQLServer},
        {u"sqlserver:DRIVER={FreeTDS};SERVER=db"_s, ServerNodeStore::Kind::SQLServer},
        {u"/var/lib/nodes.sqlite"_s, ServerNodeStore::Kind::None},
        {u"postgresql.sqlite"_s, ServerNodeStore::Kind::None},
    };
    for (const auto &c : kinds)
        EXPECT_EQ(ServerNodeStore::kindOf(c.location), c.kind) << c.location.toStdString();

    ServerNodeStore store;
    EXPECT_FALSE(store.open(u"postgresql://inventory:secret@db.example.org/"_s));
    EXPECT_TRUE(store.lastError().contains(u"it needs a database"_s))
        << store.lastError().toStdString();
    EXPECT_FALSE(store.lastError().contains(u"secret"_s));
}

// Server names as SQLAdmin and the dialog take them become store locations that reach the same
// server, with credentials encoded so that any character survives.
TEST(ServerNodeStoreLocation, ServerNamesBecomeLocationsThatReadBackUnchanged)
{
    const struct
    {
        QString type, server, user, password, location;
    } cases[] = {
        {u"PostgreSQL"_s, u"db"_s, u"inv"_s, u"pw"_s, u"postgresql://inv:pw@db/monitoring"_s},
        {u"PostgreSQL"_s, u"db:6543"_s, QString(), QString(), u"postgresql://db:6543/monitoring"_s},
        {u"PostgreSQL"_s, u"[::1]:5433"_s, u"inv"_s, u"p@ss:/"_s,
         u"postgresql://inv:p%40ss%3A%2F@[::1]:5433/monitoring"_s},
        {u"PostgreSQL"_s, u"/run/postgresql:5432"_s, u"inv"_s, u"a&b"_s,
         u"postgresql:///monitoring?host=%2Frun%2Fpostgresql&port=5432&user=inv&password=a%26b"_s},
        {u"SQLServer"_s, u"db\\NODES"_s, u"sa"_s, u"x"_s,
         u"sqlserver://sa:x@db/monitoring?instance=NODES"_s},
        {u"SQLServer"_s, u"db, 1533"_s, QString(), QString(), u"sqlserver://db:1533/monitoring"_s},
        {u"SQLServer"_s, u"(local)"_s, QString(), QString(), u"sqlserver://localhost/monitoring"_s},
    };
    for (const auto &c : cases) {
        const QString location = ServerNodeStore::locationFor(c.type, c.server, u"monitoring"_s,
                                                              c.user, c.password);
        EXPECT_EQ(location, c.location) << c.server.toStdString();
        const ServerNodeStore::Location parsed = ServerNodeStore::parseLocation(location);
        EXPECT_EQ(parsed.kind == ServerNodeStore::Kind::PostgreSQL, c.type == u"PostgreSQL"_s);
        EXPECT_EQ(parsed.error, QString());
        EXPECT_EQ(QString(parsed.user + u'|' + parsed.password),
                  QString(c.user + u'|' + c.password));
        EXPECT_EQ(parsed.database, u"monitoring"_s);
    }
}

TEST(ServerNodeStorePostgres, RefusesADatabaseWithoutTheNodesTable)
{
    MGIMPORT8_REQUIRE_POSTGRES(cluster);
    ServerNodeStore store;
    EXPECT_FALSE(store.open(
        u"postgresql:///postgres?host=%1&port=%2"_s.arg(cluster->socketFolder(),
                                                        QString::number(cluster->port()))));
    EXPECT_TRUE(store.lastError().contains(u"is not a monitoring database"_s))
        << store.lastError().toStdString();
}

TEST(ServerNodeStorePostgres, FollowsTheInventoryRulesInOneTransaction)
{
    MGIMPORT8_REQUIRE_POSTGRES(cluster);
    const QString location = monitoringDatabase(cluster, u"store_rules"_s);
    QString error;
    const auto store = openInventoryStore(location, &error);
    ASSERT_TRUE(store) << error.toStdString();

    ASSERT_TRUE(store->begin());
    EXPECT_EQ(outcomes(*store,
                       {{u"10.0.0.2"_s, u"b"_s},
                        {u"10.0.0.010"_s, u"j"_s},
                        {u"not an address"_s, u"x"_s}},
                       false),
              u"Added 10.0.0.2 | Added 10.0.0.10 | Skipped: no valid IP address"_s);
    store->rollback();
    EXPECT_EQ(store->count(), 0);

    ASSERT_TRUE(store->begin());
    EXPECT_EQ(store->apply(*row(u"10.0.0.2"_s, u"b"_s, u"north"_s), u"IP"_s, false).status,
              u"Added 10.0.0.2"_s);
    EXPECT_EQ(outcomes(*store, {{u"10.0.0.2"_s, u"b2"_s}, {u"10.0.0.1"_s, u"a"_s}}, false),
              u"Skipped: 10.0.0.2 is already in the inventory | Added 10.0.0.1"_s);
    // A refused row loses only itself; the transaction goes on.
    const InventoryStore::Applied refused = store->apply(*row(u"10.0.0.3"_s, QString(300, u'n')),
                                                         u"IP"_s, false);
    EXPECT_EQ(refused.outcome, InventoryStore::Outcome::Skipped);
    EXPECT_TRUE(refused.status.contains(u"too long"_s)) << refused.status.toStdString();
    EXPECT_FALSE(store->failed());
    EXPECT_EQ(outcomes(*store, {{u"10.0.0.2"_s, u"b3"_s}}, true), u"Updated 10.0.0.2"_s);
    ASSERT_TRUE(store->commit()) << store->lastError().toStdString();

    const QList<Node> nodes = store->nodes();
    ASSERT_EQ(nodes.size(), 2);
    EXPECT_EQ(nodes[0].ip + nodes[0].name + nodes[1].ip + nodes[1].name, u"10.0.0.1a10.0.0.2b3"_s);
    EXPECT_EQ(nodes[1].extra, QString()) << "an update replaces the other columns too";
}

TEST(ServerNodeStorePostgres, ACutConnectionFailsTheImportAndKeepsTheDatabaseAsItWas)
{
    MGIMPORT8_REQUIRE_POSTGRES(cluster);
    const QString location = monitoringDatabase(cluster, u"store_cut"_s);
    ServerNodeStore store;
    ASSERT_TRUE(store.open(location)) << store.lastError().toStdString();
    ASSERT_TRUE(store.begin());
    EXPECT_EQ(outcomes(store, {{u"192.0.2.1"_s, u"kept"_s}}, false), u"Added 192.0.2.1"_s);
    ASSERT_TRUE(store.commit());

    ASSERT_TRUE(store.begin());
    EXPECT_EQ(outcomes(store, {{u"192.0.2.2"_s, u"lost"_s}, {u"192.0.2.1"_s, u"changed"_s}}, true),
              u"Added 192.0.2.2 | Updated 192.0.2.1"_s);
    const QString session = store.sessionId();
    ASSERT_FALSE(session.isEmpty());
    ASSERT_TRUE(cluster->psql(u"postgres"_s, u"SELECT pg_terminate_backend(%1)"_s.arg(session)));

    const InventoryStore::Applied after = store.apply(*row(u"192.0.2.3"_s, u"x"_s), u"IP"_s, true);
    EXPECT_EQ(after.outcome, InventoryStore::Outcome::Failed);
    EXPECT_TRUE(store.failed());
    EXPECT_TRUE(store.lastError().startsWith(u"The connection to the inventory on postgresql:"_s))
        << store.lastError().toStdString();
    EXPECT_TRUE(store.lastError().endsWith(u"Nothing of this import was kept."_s));
    EXPECT_FALSE(store.commit());

    ServerNodeStore again;
    ASSERT_TRUE(again.open(location)) << again.lastError().toStdString();
    const QList<Node> nodes = again.nodes();
    ASSERT_EQ(nodes.size(), 1);
    EXPECT_EQ(nodes[0].name, u"kept"_s);
}

// The same inventory on a real SQL Server through FreeTDS, when MGIMPORT8_TEST_MSSQL holds a
// system administrator's FreeTDS connection string ("SERVER=host;PORT=1433;UID=sa;PWD=..."):
// the database is built from the previous structure version, upgraded to the current one, and
// takes, skips and updates rows as the PostgreSQL one does.
TEST(ServerNodeStoreSqlServer, RealServer)
{
    const QString target = qEnvironmentVariable("MGIMPORT8_TEST_MSSQL");
    if (target.isEmpty())
        GTEST_SKIP() << "MGIMPORT8_TEST_MSSQL names no SQL Server (a FreeTDS connection string)";
    const auto entries = MGImport8::ConnectionString::parse(target);
    QString server = entries.text(u"SERVER"_s);
    if (!entries.text(u"PORT"_s).isEmpty())
        server += u',' + entries.text(u"PORT"_s);
    MGImport8::SQLAdmin admin;
    admin.setServerName(server);
    admin.setUseIntegratedNTSecurity(entries.text(u"UID"_s).isEmpty());
    admin.setLoginName(entries.text(u"UID"_s));
    admin.setLoginPassword(entries.text(u"PWD"_s));
    ASSERT_TRUE(admin.Connect(true)) << admin.LastError().toStdString();
    const QString database = u"mgimport8_inventory"_s;
    if (admin.DatabaseExist(database)) {
        ASSERT_TRUE(admin.SQLServer()->executeImmediate(u"DROP DATABASE "_s + database));
    }
    const QString folder = QStringLiteral(MGIMPORT8_SHIPPED_FILES);
    ASSERT_TRUE(admin.BuildDatabase(database, admin.DefaultDataPath(),
                                    folder + u"/MonitoringDatabase.SQLServer.1.xml"_s))
        << admin.LastError().toStdString();
    ASSERT_TRUE(admin.UpdateDatabaseStructure(admin.GetDatabase(database),
                                              folder + u"/MonitoringDatabase.SQLServer.xml"_s))
        << admin.LastError().toStdString();
    EXPECT_TRUE(admin.UpdateTrace().contains(u"Added Index (IX_Nodes_Name) to Nodes"_s));

    QString odbc = target;
    if (!entries.text(u"DRIVER"_s).isEmpty())
        odbc += u";DATABASE="_s + database;
    else
        odbc = u"DRIVER={FreeTDS};TDS_Version=7.4;DATABASE="_s + database + u';' + target;
    QString error;
    const auto store = openInventoryStore(u"sqlserver:"_s + odbc, &error);
    ASSERT_TRUE(store) << error.toStdString();
    ASSERT_TRUE(store->begin()) << store->lastError().toStdString();
    EXPECT_EQ(outcomes(*store, {{u"10.0.0.2"_s, u"b"_s}, {u"10.0.0.2"_s, u"b2"_s}}, false),
              u"Added 10.0.0.2 | Skipped: 10.0.0.2 is already in the inventory"_s);
    EXPECT_EQ(outcomes(*store, {{u"10.0.0.2"_s, u"b3"_s}, {u"10.0.0.1"_s, u"a"_s}}, true),
              u"Updated 10.0.0.2 | Added 10.0.0.1"_s);
    ASSERT_TRUE(store->commit()) << store->lastError().toStdString();
    const QList<Node> nodes = store->nodes();
    ASSERT_EQ(nodes.size(), 2);
    EXPECT_EQ(nodes[1].name, u"b3"_s);
}
