// The CSV export's bytes: the header records, quoting, CR LF, the units
// file beside FILE and when both files are put in place.

#include "spreadsheet/csv_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "import/table.h"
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

// The first columns, as they always were, then those added after them.
const std::string kBarsHeader =
    "problem,title,unit,units,line,code,size,mark,number,bar_type,hook_1,hook_2,length_in,"
    "length_ft_in,weight_lb,unit_weight_lb,error,marked,"
    "given_ft,given_in,"
    "d1_ft,d1_in,d1_num,d1_den,d1_inches,d2_ft,d2_in,d2_num,d2_den,d2_inches,"
    "d3_ft,d3_in,d3_num,d3_den,d3_inches,d4_ft,d4_in,d4_num,d4_den,d4_inches,"
    "d5_ft,d5_in,d5_num,d5_den,d5_inches,d6_ft,d6_in,d6_num,d6_den,d6_inches,"
    "d7_ft,d7_in,d7_inches,d8_ft,d8_in,d8_inches,n,angle,lump_weight_lb,cost_per_lb,cost,"
    "units_cost,unit_line\r\n";
// The 40 fields from given_ft to angle of a row with no bar card's shape.
const std::string kNoShape(40, ',');
const std::string kSizesHeader =
    "scope,problem,kind,size,bars,bars_all_units,length_ft,length_all_units_ft,weight_lb,"
    "weight_all_units_lb\r\n";
const std::string kRejectedHeader = "problem,line,error,first_column,last_column,message,card\r\n";
const std::string kUnitsHeader =
    "kind,problem,title,date,time,unit,weight_per_unit_lb,units,total_weight_lb,cost_per_lb,"
    "total_cost,subtotal,marked,unit_line,subtotal_line,remark\r\n";

TEST(CsvExport, WritesEveryFileWhenTheRunIsOver) {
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
  // Costs at 0.45 a pound: 502 x 0.45 = 225.9 and 1004 x 0.45 = 451.8 for
  // the lumps of 125.5 pounds, 26.075 x 0.45 = 11.73375 and 52.15 x 0.45 =
  // 23.4675 for the vary bars.
  EXPECT_EQ(testing::readFile(name),
            kBarsHeader + "P001,\"SPAN 2, \"\"EAST\"\"\",FOOTING F1,2,3,W,,,4,,,,,,502,1004,,no," +
                kNoShape +
                "125.5,0.450,225.9,451.8,2\r\n"
                "P001,\"SPAN 2, \"\"EAST\"\"\",FOOTING F1,2,4,V,5,\"V,1\",2,,,,150,,26.075,"
                "52.15,,no," +
                kNoShape + ",0.450,11.73375,23.4675,2\r\n");
  EXPECT_EQ(
      testing::readFile(dir / "t.units.csv"),
      kUnitsHeader +
          "unit,P001,,,,FOOTING F1,528,2,1056,0.450,475.20,FOOTINGS,no,2,5,\r\n"
          "total,P001,\"SPAN 2, \"\"EAST\"\"\",05-MAR-26,14:07:31,,,,1056,,475.20,,no,,,\r\n");
  // Two vary bars of 150 inches, 25 feet, and for 2 units 50 feet; the unit
  // line's 528 pounds less the rows' 528.075 (26.075 is 26.0750008 as a
  // single) and for both units 1056 less 1056.15 (52.15 is 52.1500015).
  const std::string sizes =
      "vary,5,2,4,25,50,26.075,52.15\r\n"
      "lump,,,,,,502,1004\r\n"
      "rounding,,,,,,-0.07500076,-0.15000153\r\n"
      "total,,2,4,25,50,528,1056\r\n";
  std::string problemSizes, deckSizes;
  for (std::size_t at = 0, end; at < sizes.size(); at = end + 2) {
    end = sizes.find("\r\n", at);
    problemSizes += "problem,P001," + sizes.substr(at, end + 2 - at);
    deckSizes += "deck,," + sizes.substr(at, end + 2 - at);
  }
  EXPECT_EQ(testing::readFile(dir / "t.sizes.csv"), kSizesHeader + problemSizes + deckSizes);
  EXPECT_EQ(testing::readFile(dir / "t.rejected.csv"), kRejectedHeader);
  // No temporary file is left beside them.
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 5u);
}

TEST(CsvExport, CardTextThatWouldOpenAFormulaIsWrittenAsText) {
  // A title, a unit name and a subtotal name that a spreadsheet would take
  // as formulas (=, @, -, +) are each written with the apostrophe of text
  // before them, inside the quotes where the field needs them; numbers,
  // the negative rounding among them, stay numbers. The program's own
  // import reads every field back as it was.
  testing::TempDir dir;
  const std::string name = (dir / "t.csv").string();
  const std::string title = "=HYPERLINK(\"http://x\",\"y\")";
  {
    CsvExport csv(name);
    testing::EventScript p(csv);
    p.open(1, "P001", title);
    p.unit(2, "@SUM(A1)", 2);
    p.weight(3, CardKind::Lump, 'W', 0, "", 4, 0, 0, 0, 502);
    p.weight(4, CardKind::Vary, 'V', 5, "+1", 2, 150, 0, 0, 26.075f);
    p.close(5, 528, 2, 1056, 0.45f, 475.2f);
    p.subtotal(5, "-FOOTINGS");
    p.total(6, 1056, 475.2f);
    p.end();
  }
  const std::string quotedTitle = "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"";
  EXPECT_EQ(testing::readFile(name), kBarsHeader + "P001," + quotedTitle +
                                         ",'@SUM(A1),2,3,W,,,4,,,,,,502,1004,,no," + kNoShape +
                                         "125.5,0.450,225.9,451.8,2\r\n" + "P001," + quotedTitle +
                                         ",'@SUM(A1),2,4,V,5,'+1,2,,,,150,,26.075,52.15,,no," +
                                         kNoShape + ",0.450,11.73375,23.4675,2\r\n");
  EXPECT_EQ(testing::readFile(dir / "t.units.csv"),
            kUnitsHeader + "unit,P001,,,,'@SUM(A1),528,2,1056,0.450,475.20,'-FOOTINGS,no,2,5,\r\n" +
                "total,P001," + quotedTitle + ",05-MAR-26,14:07:31,,,,1056,,475.20,,no,,,\r\n");
  EXPECT_NE(testing::readFile(dir / "t.sizes.csv").find("rounding,,,,,,-0.07500076,"),
            std::string::npos);

  const import::Table bars = import::readCsvTable("t.csv", testing::readFile(name));
  ASSERT_EQ(bars.rows.size(), 2u);
  for (const import::TableRow& row : bars.rows) {
    ASSERT_GT(row.cells.size(), 7u);
    EXPECT_EQ(row.cells[1].text, title);
    EXPECT_EQ(row.cells[2].text, "@SUM(A1)");
  }
  EXPECT_EQ(bars.rows[1].cells[7].text, "+1");
  const import::Table units =
      import::readCsvTable("t.units.csv", testing::readFile(dir / "t.units.csv"));
  ASSERT_EQ(units.rows.size(), 2u);
  ASSERT_GT(units.rows[0].cells.size(), 11u);
  EXPECT_EQ(units.rows[0].cells[11].text, "-FOOTINGS");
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
