// The CSV export's bytes: the header records, quoting, CR LF, the units
// file beside FILE and when both files are put in place.

#include "spreadsheet/csv_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "records/ends/run_end.h"
#include "support/event_script.h"
#include "support/process.h"

namespace takeoff::spreadsheet {
namespace {

using reports::CardKind;

TEST(UnitsFileName, UnitsBeforeTheExtensionOfTheLastPart) {
  const std::pair<std::string, std::string> cases[] = {
      {"takeoff.csv", "takeoff.units.csv"},
      {"out/takeoff.csv", "out/takeoff.units.csv"},
      {"run.d/takeoff", "run.d/takeoff.units"},  // a dot in a folder is no extension
      {"takeoff", "takeoff.units"},
      {"a.b.csv", "a.b.units.csv"},
      {".csv", ".csv.units"},  // a hidden file's name, not an extension
      {"/tmp/x.CSV", "/tmp/x.units.CSV"},
  };
  for (const auto& [csv, units] : cases) EXPECT_EQ(unitsFileName(csv), units) << csv;
}

TEST(UnitsFileName, DevicesAndPipesTakeBothTables) {
  EXPECT_TRUE(unitsInCsvFile("/dev/null"));
  EXPECT_TRUE(unitsInCsvFile("/dev/stdout"));
  testing::TempDir dir;
  EXPECT_FALSE(unitsInCsvFile((dir / "x.csv").string()));
  testing::writeFile(dir / "x.csv", "old");
  EXPECT_FALSE(unitsInCsvFile((dir / "x.csv").string()));
}

const std::string kBarsHeader =
    "problem,title,unit,units,line,code,size,mark,number,bar_type,hook_1,hook_2,length_in,"
    "length_ft_in,weight_lb,unit_weight_lb,error,marked\r\n";
const std::string kUnitsHeader =
    "kind,problem,title,date,time,unit,weight_per_unit_lb,units,total_weight_lb,cost_per_lb,"
    "total_cost,subtotal,marked\r\n";

TEST(CsvExport, WritesBothFilesWhenTheRunIsOver) {
  testing::TempDir dir;
  const std::string name = (dir / "t.csv").string();
  testing::writeFile(dir / "t.units.csv", "former");
  {
    CsvExport csv(name);
    testing::EventScript p(csv);
    p.open(1, "P001", "SPAN 2, \"EAST\"");
    p.unit(2, "FOOTING F1", 2);
    p.weight(3, CardKind::Lump, 'W', 0, "", 4, 0, 0, 0, 502);
    p.weight(4, CardKind::Vary, 'V', 5, "V,1", 2, 150, 0, 0, 26.075f);
    p.close(5, 528, 2, 1056, 0.45f, 475.2f);
    p.subtotal(5, "FOOTINGS");
    p.total(6, 1056, 475.2f);
    // Nothing reaches either name before the run is over.
    EXPECT_FALSE(std::filesystem::exists(name));
    EXPECT_EQ(testing::readFile(dir / "t.units.csv"), "former");
    p.end();
  }
  EXPECT_EQ(testing::readFile(name),
            kBarsHeader +
                "P001,\"SPAN 2, \"\"EAST\"\"\",FOOTING F1,2,3,W,,,4,,,,,,502,1004,,no\r\n"
                "P001,\"SPAN 2, \"\"EAST\"\"\",FOOTING F1,2,4,V,5,\"V,1\",2,,,,150,,26.075,"
                "52.15,,no\r\n");
  EXPECT_EQ(testing::readFile(dir / "t.units.csv"),
            kUnitsHeader +
                "unit,P001,,,,FOOTING F1,528,2,1056,0.450,475.20,FOOTINGS,no\r\n"
                "total,P001,\"SPAN 2, \"\"EAST\"\"\",05-MAR-26,14:07:31,,,,1056,,475.20,,no\r\n");
  // No temporary file is left beside them.
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 2u);
}

TEST(CsvExport, ARunThatDoesNotFinishLeavesTheFormerFiles) {
  testing::TempDir dir;
  testing::writeFile(dir / "t.csv", "former bars");
  {
    CsvExport csv((dir / "t.csv").string());
    testing::EventScript p(csv);
    p.open(1, "P001", "");
  }
  EXPECT_EQ(testing::readFile(dir / "t.csv"), "former bars");
  EXPECT_FALSE(std::filesystem::exists(dir / "t.units.csv"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(CsvExport, AFolderThatIsNotThereEndsTheRunBeforeAnythingIsWritten) {
  testing::TempDir dir;
  try {
    CsvExport csv((dir / "no/such/t.csv").string());
    FAIL() << "made";
  } catch (const records::RunEnd& end) {
    EXPECT_EQ(end.status, 29);
    EXPECT_NE(end.message.find("CSV export"), std::string::npos) << end.message;
  }
}

}  // namespace
}  // namespace takeoff::spreadsheet
