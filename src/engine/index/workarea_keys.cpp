#include "index/workarea_keys.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "codepage/codepage.h"
#include "dbf/fieldbuf.h"
#include "dbf/workarea.h"
#include "engine.h"
#include "expr/expr.h"
#include "expr/workarea_fields.h"
#include "index/keys.h"

namespace tv {

namespace {

WorkArea* AreaAt(int number) {
  if (number < 1 || number > kWorkAreaCount) return nullptr;
  return Eng().areas.slots[static_cast<std::size_t>(number)].get();
}

class ExprKey : public KeyExpr {
 public:
  ExprKey(int area, std::unique_ptr<CompiledExpr> expr) : area_(area), expr_(std::move(expr)) {
    length_ = expr_->length();
    if (expr_->type() == 'C' && length_ == 0) length_ = BlankLength();
  }
  char Type() const override { return expr_->type(); }
  int Length() const override { return length_; }
  bool Evaluate(KeyValue& value) override {
    ExprValue v;
    if (!tv::Evaluate(*expr_, v)) return false;
    switch (v.type) {
      case 'N':
      case 'F': {
        // The text of printf's "%.*f" (std::to_chars writes the same, faster).
        char text[64];
        auto [end, ec] =
            std::to_chars(text, text + sizeof text, v.number, std::chars_format::fixed, expr_->decimals());
        if (ec == std::errc()) {
          value.text.assign(text, end);
        } else {  // longer than the buffer: cut as printf cuts it
          std::snprintf(text, sizeof text, "%.*f", expr_->decimals(), v.number);
          value.text = text;
        }
        value.decimals = expr_->decimals();
        break;
      }
      case 'D':
        value.julian_day = v.number;
        break;
      default: {
        const WorkArea* area = AreaAt(area_);
        value.text = area != nullptr && area->oem ? AnsiToOem(v.text) : v.text;
      }
    }
    return true;
  }

 private:
  // The length of the value on the table's blank record.
  int BlankLength() {
    WorkArea* area = AreaAt(area_);
    if (area == nullptr || area->record.empty()) return 0;
    std::vector<unsigned char> saved = area->record;
    std::int32_t saved_no = area->rec_no;
    std::fill(area->record.begin(), area->record.end(), ' ');
    if (area->rec_no < 1 || area->rec_no > area->rec_count) area->rec_no = 1;
    ExprValue v;
    int length = area->rec_count > 0 && tv::Evaluate(*expr_, v) ? static_cast<int>(v.text.size()) : 0;
    area->record = std::move(saved);
    area->rec_no = saved_no;
    return length;
  }

  int area_;
  std::unique_ptr<CompiledExpr> expr_;
  int length_ = 0;
};

class ExprFor : public ForExpr {
 public:
  explicit ExprFor(std::unique_ptr<CompiledExpr> expr) : expr_(std::move(expr)) {}
  bool Passes(bool& passes) override {
    ExprValue v;
    if (!tv::Evaluate(*expr_, v)) return false;
    passes = v.logical;
    return true;
  }

 private:
  std::unique_ptr<CompiledExpr> expr_;
};

}  // namespace

std::unique_ptr<KeyExpr> WorkAreaKeySource::CompileKey(const std::string& text) {
  auto expr = AssignExpr(text, std::make_shared<WorkAreaFields>(area_));
  if (!expr) return nullptr;
  return std::make_unique<ExprKey>(area_, std::move(expr));
}

std::unique_ptr<ForExpr> WorkAreaKeySource::CompileFor(const std::string& text) {
  auto expr = AssignExpr(text, std::make_shared<WorkAreaFields>(area_));
  if (!expr || expr->type() != 'L') return nullptr;
  return std::make_unique<ExprFor>(std::move(expr));
}

std::uint32_t WorkAreaKeySource::RecordCount() {
  const WorkArea* area = AreaAt(area_);
  return area != nullptr && area->rec_count > 0 ? static_cast<std::uint32_t>(area->rec_count) : 0;
}

bool WorkAreaKeySource::GoRecord(std::uint32_t recno) {
  if (read_ahead_bytes_ > 0 && ReadAhead(recno)) return true;
  int previous = CurrentArea();
  if (previous != area_ && !Select(area_)) return false;
  bool ok = GetDbfRecord(static_cast<std::int32_t>(recno));
  if (previous != area_) Select(previous);
  return ok;
}

// The record's bytes come from the chunk; the rest is what ReadRecord does
// after its read. False (nothing changed) when the chunk cannot be read: the
// ordinary read then reports what went wrong.
bool WorkAreaKeySource::ReadAhead(std::uint32_t recno) {
  WorkArea* area = AreaAt(area_);
  // A batch's held records are not in the file yet: GetDbfRecord reads them.
  const std::int32_t in_file = area != nullptr ? area->rec_count - area->held_count : 0;
  if (area == nullptr || area->record.empty() || recno < 1 ||
      recno > static_cast<std::uint32_t>(std::max<std::int32_t>(in_file, 0)))
    return false;
  const std::size_t size = area->record.size();
  if (recno < first_ || recno - first_ >= count_) {
    const std::size_t left = static_cast<std::size_t>(in_file) - recno + 1;
    const std::size_t want = std::min(left, std::max<std::size_t>(1, read_ahead_bytes_ / size));
    chunk_.resize(want * size);
    count_ = 0;
    if (area->file.ReadAt(area->info.RecordOffset(recno), chunk_.data(), chunk_.size()) !=
        static_cast<ssize_t>(chunk_.size()))
      return false;
    first_ = recno;
    count_ = static_cast<std::uint32_t>(want);
  }
  Eng().errors.ResetCode();
  std::copy_n(chunk_.begin() + static_cast<std::ptrdiff_t>((recno - first_) * size), size,
              area->record.begin());
  area->eof = area->bof = false;
  area->rec_no = static_cast<std::int32_t>(recno);
  if (area->oem) OemToAnsiInPlace(reinterpret_cast<char*>(area->record.data()) + 1, size - 1);
  // Key expressions read the record's bytes; the typed field buffer is left
  // as it was until the build puts the table back where it stood.
  return true;
}

}  // namespace tv
