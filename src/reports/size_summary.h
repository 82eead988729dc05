// A takeoff's bars by size, for the outputs beside the reports (the
// export's sizes table, the schedule's summary): the bars of each size
// (bar, stored and recall cards), the vary bars of each size and the lump
// weights, each summed from the weights the pass added, then the rounding
// of the unit lines and the total, whose weights are the unit lines'
// weights of one piece and the grand total as the report prints them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "reports/events.h"

namespace takeoff::reports {

struct SizeSums {
  bool any = false;
  double bars = 0, barsAll = 0;      // for one piece of each unit, and for all units
  double length = 0, lengthAll = 0;  // feet
  double weight = 0, weightAll = 0;  // pounds
  void add(const SizeSums& o) {
    any = any || o.any;
    bars += o.bars;
    barsAll += o.barsAll;
    length += o.length;
    lengthAll += o.lengthAll;
    weight += o.weight;
    weightAll += o.weightAll;
  }
};

enum class SizeKind : std::uint8_t { Bars, Vary, Lump, Rounding, Total };

constexpr std::string_view sizeKindName(SizeKind k) {
  switch (k) {
    case SizeKind::Bars:
      return "bars";
    case SizeKind::Vary:
      return "vary";
    case SizeKind::Lump:
      return "lump";
    case SizeKind::Rounding:
      return "rounding";
    case SizeKind::Total:
      return "total";
  }
  return {};
}

struct SizeLine {
  SizeKind kind;
  int size;      // 0 where the line has none
  bool counted;  // its bars and lengths mean something
  SizeSums sums;
};

class SizeSummary {
 public:
  static constexpr int kSizes = 19;

  // A weight the pass added to a unit of `units` units: the card's kind,
  // size, number, length in inches, weight, and weight in all the units.
  void weight(CardKind kind, int size, float number, float inches, float barwt, float allUnits,
              float units) {
    const std::size_t s = size > 0 && size < kSizes ? static_cast<std::size_t>(size) : 0;
    SizeSums& x = kind == CardKind::Lump ? lump_ : kind == CardKind::Vary ? vary_[s] : bars_[s];
    x.any = true;
    x.bars += number;
    x.barsAll += times(number, units);
    const double feet = static_cast<double>(inches) * number / 12;
    x.length += feet;
    x.lengthAll += feet * units;
    x.weight += barwt;
    x.weightAll += allUnits;
  }
  // A unit line as the report prints it: its weight of one unit and its
  // total weight.
  void unitLine(std::int32_t UNITLB, std::int32_t TOTLB) {
    pieceTotal_ += UNITLB;
    unitsTotal_ += TOTLB;
  }
  // The grand total line's weight as printed; without one, the unit lines'
  // total weights stand.
  void grandTotal(std::int32_t GRDLB) {
    grandTotal_ = GRDLB;
    totalled_ = true;
  }
  // A problem's summary into the deck's.
  void add(const SizeSummary& o) {
    for (std::size_t k = 0; k < bars_.size(); ++k) {
      bars_[k].add(o.bars_[k]);
      vary_[k].add(o.vary_[k]);
    }
    lump_.add(o.lump_);
    pieceTotal_ += o.pieceTotal_;
    unitsTotal_ += o.allTotal();
  }

  std::vector<SizeLine> lines() const {
    std::vector<SizeLine> out;
    SizeSums all, weights;
    for (const auto& [kind, bySize] :
         {std::pair{SizeKind::Bars, &bars_}, std::pair{SizeKind::Vary, &vary_}})
      for (std::size_t s = 0; s < bySize->size(); ++s) {
        const SizeSums& x = (*bySize)[s];
        if (!x.any) continue;
        out.push_back({kind, static_cast<int>(s), true, x});
        all.add(x);
        weights.add(x);
      }
    // A lump weight has no bars: its count of lumps stays with its card.
    if (lump_.any) {
      out.push_back({SizeKind::Lump, 0, false, lump_});
      weights.add(lump_);
    }
    SizeSums rounding;
    rounding.weight = pieceTotal_ - weights.weight;
    rounding.weightAll = allTotal() - weights.weightAll;
    out.push_back({SizeKind::Rounding, 0, false, rounding});
    all.weight = pieceTotal_;
    all.weightAll = allTotal();
    out.push_back({SizeKind::Total, 0, true, all});
    return out;
  }

 private:
  static float times(float a, float b) { return static_cast<float>(static_cast<double>(a) * b); }
  double allTotal() const { return totalled_ ? grandTotal_ : unitsTotal_; }

  std::array<SizeSums, kSizes> bars_{};
  std::array<SizeSums, kSizes> vary_{};
  SizeSums lump_;
  double pieceTotal_ = 0;
  double unitsTotal_ = 0;
  double grandTotal_ = 0;
  bool totalled_ = false;
};

}  // namespace takeoff::reports
