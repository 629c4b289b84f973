// The inventory on a PostgreSQL monitoring database built from the shipped structure file:
// - store locations are told apart by their scheme, a location without a database is refused
//   without showing its password, and dialog server names become locations that read back whole;
// - rows follow the SQLite store's rules in one transaction, a rolled-back import leaves nothing,
//   and a row the server refuses (a name too long for its column) is skipped alone;
// - a connection cut mid-import fails the store with a clear message, the commit is refused and
//   the database keeps exactly the nodes it had before the import;
// - with MGIMPORT8_TEST_MSSQL, the same rules on a real SQL Server built from its structure file.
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

const QString shippedFolder = QStringLiteral(MGIMPORT8_SHIPPED_FILES);

// A monitoring database built through SQLAdmin, as the Database dialog builds it.
QString monitoringDatabase(PgCluster *cluster, const QString &name)
{
    MGImport8::SQLAdmin admin;
    admin.setServerType(MGImport8::SQLAdmin::PostgreSqlType);
    admin.setServerName(cluster->socketServerName());
    admin.setUseIntegratedNTSecurity(true);
    EXPECT_TRUE(admin.Connect(false)) << admin.LastError().toStdString();
    EXPECT_TRUE(admin.BuildDatabase(name, u"/tmp"_s,
                                    shippedFolder + u"/MonitoringDatabase.PostgreSQL.xml"_s))
        << admin.LastError().toStdString();
    return u"postgresql:///%1?host=%2&port=%3"_s.arg(name, cluster->socketFolder(),
                                                     QString::number(cluster->port()));
}

// Applies rows given as "ip|name" and gives their statuses joined by " | ". A row named "sited"
// carries a Site column as well, which the store keeps among the extra values.
QString outcomes(InventoryStore &store, const QStringList &rows, bool overwrite)
{
    QStringList statuses;
    for (const QString &ipAndName : rows) {
        MGImport8::ImportRow row;
        MGImport8::LibraryAccess::AddColumn(row, u"IP"_s, ipAndName.section(u'|', 0, 0));
        MGImport8::LibraryAccess::AddColumn(row, u"Name"_s, ipAndName.section(u'|', 1));
        if (ipAndName.endsWith(u"|sited"_s))
            MGImport8::LibraryAccess::AddColumn(row, u"Site"_s, u"north"_s);
        statuses.append(store.apply(row, u"IP"_s, overwrite).status);
    }
    return statuses.join(u" | "_s);
}

} // namespace

// Server names as SQLAdmin and the dialog take them become store locations that reach the same
// server, with credentials encoded so that any character survives.
TEST(ServerNodeStoreLocation, LocationsChooseTheStoreAndReadBackUnchanged)
{
    EXPECT_EQ(ServerNodeStore::kindOf(u"postgresql.sqlite"_s), ServerNodeStore::Kind::None);
    ServerNodeStore store;
    EXPECT_FALSE(store.open(u"postgresql://inventory:secret@db.example.org/"_s));
    EXPECT_TRUE(store.lastError().contains(u"it needs a database"_s)
                && !store.lastError().contains(u"secret"_s))
        << store.lastError().toStdString();

    const struct
    {
        QString type, server, user, password, location;
    } cases[] = {
        {u"PostgreSQL"_s, u"db:6543"_s, QString(), QString(), u"postgresql://db:6543/monitoring"_s},
        {u"PostgreSQL"_s, u"[::1]:5433"_s, u"inv"_s, u"p@ss:/"_s,
         u"postgresql://inv:p%40ss%3A%2F@[::1]:5433/monitoring"_s},
        {u"PostgreSQL"_s, u"/run/postgresql:5432"_s, u"inv"_s, u"a&b"_s,
         u"postgresql:///monitoring?host=%2Frun%2Fpostgresql&port=5432&user=inv&password=a%26b"_s},
        {u"SQLServer"_s, u"db\\NODES"_s, u"sa"_s, u"x"_s,
         u"sqlserver://sa:x@db/monitoring?instance=NODES"_s},
        {u"SQLServer"_s, u"(local)"_s, QString(), QString(), u"sqlserver://localhost/monitoring"_s},
    };
    for (const auto &c : cases) {
        const QString location = ServerNodeStore::locationFor(c.type, c.server, u"monitoring"_s,
                                                              c.user, c.password);
        EXPECT_EQ(location, c.location) << c.server.toStdString();
        const ServerNodeStore::Location parsed = ServerNodeStore::parseLocation(location);
        EXPECT_EQ(parsed.kind == ServerNodeStore::Kind::PostgreSQL, c.type == u"PostgreSQL"_s);
        EXPECT_EQ(parsed.error + u'|' + parsed.user + u'|' + parsed.password + u'|'
                      + parsed.database,
                  u'|' + c.user + u'|' + c.password + u"|monitoring"_s);
    }
}

TEST(ServerNodeStorePostgres, FollowsTheInventoryRulesInOneTransaction)
{
    MGIMPORT8_REQUIRE_POSTGRES(cluster);
    QString error;
    const auto store = openInventoryStore(monitoringDatabase(cluster, u"store_rules"_s), &error);
    ASSERT_TRUE(store) << error.toStdString();

    ASSERT_TRUE(store->begin());
    EXPECT_EQ(outcomes(*store, {u"10.0.0.2|b"_s, u"not an address|x"_s}, false),
              u"Added 10.0.0.2 | Skipped: no valid IP address"_s);
    store->rollback();
    EXPECT_EQ(store->count(), 0);

    ASSERT_TRUE(store->begin());
    EXPECT_EQ(outcomes(*store, {u"10.0.0.2|sited"_s, u"10.0.0.2|b2"_s, u"10.0.0.01|a"_s}, false),
              u"Added 10.0.0.2 | Skipped: 10.0.0.2 is already in the inventory | Added 10.0.0.1"_s);
    // A row the server refuses (a name too long for its column) loses only itself.
    EXPECT_TRUE(
        outcomes(*store, {u"10.0.0.3|"_s + QString(300, u'n')}, false).contains(u"too long"_s));
    EXPECT_FALSE(store->failed());
    EXPECT_EQ(outcomes(*store, {u"10.0.0.2|b3"_s}, true), u"Updated 10.0.0.2"_s);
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
    EXPECT_EQ(outcomes(store, {u"192.0.2.1|kept"_s}, false), u"Added 192.0.2.1"_s);
    ASSERT_TRUE(store.commit() && store.begin());
    EXPECT_EQ(outcomes(store, {u"192.0.2.2|lost"_s, u"192.0.2.1|changed"_s}, true),
              u"Added 192.0.2.2 | Updated 192.0.2.1"_s);
    ASSERT_FALSE(store.sessionId().isEmpty());
    ASSERT_TRUE(
        cluster->psql(u"postgres"_s, u"SELECT pg_terminate_backend(%1)"_s.arg(store.sessionId())));

    MGImport8::ImportRow row;
    MGImport8::LibraryAccess::AddColumn(row, u"IP"_s, u"192.0.2.3"_s);
    EXPECT_EQ(store.apply(row, u"IP"_s, true).outcome, InventoryStore::Outcome::Failed);
    EXPECT_TRUE(store.failed());
    EXPECT_TRUE(store.lastError().startsWith(u"The connection to the inventory on postgresql:"_s)
                && store.lastError().endsWith(u"Nothing of this import was kept."_s))
        << store.lastError().toStdString();
    EXPECT_FALSE(store.commit());

    ServerNodeStore again;
    ASSERT_TRUE(again.open(location)) << again.lastError().toStdString();
    ASSERT_EQ(again.nodes().size(), 1);
    EXPECT_EQ(again.nodes()[0].name, u"kept"_s);
}

// The same rules on a real SQL Server through FreeTDS, when MGIMPORT8_TEST_MSSQL holds a system
// administrator's FreeTDS connection string ("SERVER=host;PORT=1433;UID=sa;PWD=..."), on a database
// built from the shipped structure file.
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
    ASSERT_TRUE(!admin.DatabaseExist(database)
                || admin.SQLServer()->executeImmediate(u"DROP DATABASE "_s + database));
    ASSERT_TRUE(admin.BuildDatabase(database, admin.DefaultDataPath(),
                                    shippedFolder + u"/MonitoringDatabase.SQLServer.xml"_s))
        << admin.LastError().toStdString();

    const QString odbc = entries.text(u"DRIVER"_s).isEmpty()
                             ? QString(u"DRIVER={FreeTDS};TDS_Version=7.4;DATABASE="_s + database
                                       + u';' + target)
                             : QString(target + u";DATABASE="_s + database);
    QString error;
    const auto store = openInventoryStore(u"sqlserver:"_s + odbc, &error);
    ASSERT_TRUE(store) << error.toStdString();
    ASSERT_TRUE(store->begin()) << store->lastError().toStdString();
    EXPECT_EQ(outcomes(*store, {u"10.0.0.2|b"_s, u"10.0.0.2|b2"_s}, false),
              u"Added 10.0.0.2 | Skipped: 10.0.0.2 is already in the inventory"_s);
    EXPECT_EQ(outcomes(*store, {u"10.0.0.2|b3"_s, u"10.0.0.1|a"_s}, true),
              u"Updated 10.0.0.2 | Added 10.0.0.1"_s);
    ASSERT_TRUE(store->commit()) << store->lastError().toStdString();
    EXPECT_EQ(store->count(), 2);
}
