#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <map>

namespace gb {
namespace {

struct Piece {
  std::string_view text;
  bool bold = false;
  enum Kind { Word, Space, Break } kind = Word;
  float width = 0;
};

// Splits the text into words, single spaces and line breaks, each with its style. With rich
// text "<b>" and "</b>" switch bold (they may nest); any other '<' is plain text.
void tokenize(std::string_view text, bool rich, std::vector<Piece>& out) {
  int bold = 0;
  size_t i = 0, start = 0;
  auto flush = [&](size_t end) {
    if (end > start) out.push_back({text.substr(start, end - start), bold > 0, Piece::Word});
  };
  while (i < text.size()) {
    char ch = text[i];
    if (rich && ch == '<') {
      std::string_view rest = text.substr(i);
      if (rest.starts_with("<b>") || rest.starts_with("</b>")) {
        flush(i);
        bool closing = rest[1] == '/';
        bold = closing ? std::max(0, bold - 1) : bold + 1;
        i += closing ? 4 : 3;
        start = i;
        continue;
      }
    }
    if (ch == ' ' || ch == '\n') {
      flush(i);
      out.push_back({text.substr(i, 1), bold > 0, ch == ' ' ? Piece::Space : Piece::Break});
      start = ++i;
      continue;
    }
    ++i;
  }
  flush(i);
}

}  // namespace

TextBlock layoutText(TextEngine& engine, const TextSettings& s, Vec2 box, bool* fits) {
  TextBlock block;
  block.size = s.size;
  std::string font(s.font);
  std::vector<Piece> pieces;
  tokenize(s.text, s.richText, pieces);
  for (auto& p : pieces)
    if (p.kind != Piece::Break) p.width = engine.advance(font, s.size, p.bold, p.text);

  FontMetrics fm = engine.metrics(font, s.size, false);
  block.lineHeight = fm.lineSkip * s.lineSpacing;

  // Greedy wrap: a word goes to the next line when it would cross the width; spaces at a break
  // vanish. A word wider than the whole line stays alone on its line (and the text does not fit).
  struct Line {
    size_t begin, end;  // pieces
    float width;
  };
  std::vector<Line> lines;
  size_t lineBegin = 0;
  float width = 0;
  bool overflow = false;
  auto endLine = [&](size_t end) {
    size_t e = end;
    while (e > lineBegin && pieces[e - 1].kind == Piece::Space) width -= pieces[--e].width;
    lines.push_back({lineBegin, e, width});
  };
  for (size_t i = 0; i < pieces.size();) {
    Piece& p = pieces[i];
    if (p.kind == Piece::Break) {
      endLine(i);
      lineBegin = ++i;
      width = 0;
      continue;
    }
    // The word with the styled pieces glued to it, and the spaces before it.
    size_t j = i;
    float w = 0;
    if (p.kind == Piece::Space) {
      while (j < pieces.size() && pieces[j].kind == Piece::Space) w += pieces[j++].width;
      width += w;
      i = j;
      continue;
    }
    while (j < pieces.size() && pieces[j].kind == Piece::Word) w += pieces[j++].width;
    bool lineHasWord = false;
    for (size_t k = lineBegin; k < i; ++k) lineHasWord |= pieces[k].kind == Piece::Word;
    if (s.wrap && lineHasWord && width + w > box.x) {
      endLine(i);
      lineBegin = i;
      width = 0;
    }
    if (s.wrap && w > box.x) overflow = true;
    width += w;
    i = j;
  }
  endLine(pieces.size());

  float ascent = fm.ascent;
  int n = int(lines.size());
  for (auto& l : lines) block.extent.x = std::max(block.extent.x, l.width);
  block.extent.y = float(n) * block.lineHeight;
  if (fits) *fits = !overflow && block.extent.x <= box.x && block.extent.y <= box.y;

  // Runs: consecutive pieces of one style on one line.
  struct Ink {
    float minX, maxX;
  };
  std::vector<Ink> lineInk(lines.size(), Ink{0, 0});
  float inkTop = ascent, inkBottom = fm.descent - float(n - 1) * block.lineHeight;
  bool firstInk = true, lastInk = true;
  for (int li = 0; li < n; ++li) {
    const Line& l = lines[size_t(li)];
    float x = 0;
    size_t runStart = block.runs.size();
    for (size_t k = l.begin; k < l.end; ++k) {
      const Piece& p = pieces[k];
      if (block.runs.size() == runStart || block.runs.back().bold != p.bold) {
        block.runs.push_back({std::string(), p.bold, x, -float(li) * block.lineHeight, 0, li});
      }
      TextRun& r = block.runs.back();
      r.text.append(p.text);
      r.width += p.width;
      x += p.width;
    }
    block.lineWidths.push_back(l.width);
    if (!s.alignByGeometry) continue;
    // The outlines of the line: left of its first run, right of its last, top of the first line
    // and bottom of the last.
    bool any = false;
    for (size_t ri = runStart; ri < block.runs.size(); ++ri) {
      TextRun& r = block.runs[ri];
      InkBounds ink = engine.ink(font, s.size, r.bold, r.text);
      if (ink.empty) continue;
      float lo = r.x + ink.minX, hi = r.x + ink.maxX;
      lineInk[size_t(li)] = any ? Ink{std::min(lineInk[size_t(li)].minX, lo), std::max(lineInk[size_t(li)].maxX, hi)}
                                : Ink{lo, hi};
      any = true;
      if (li == 0) {
        inkTop = firstInk ? ink.maxY : std::max(inkTop, ink.maxY);
        firstInk = false;
      }
      if (li == n - 1) {
        float b = ink.minY - float(li) * block.lineHeight;
        inkBottom = lastInk ? b : std::min(inkBottom, b);
        lastInk = false;
      }
    }
    if (!any) lineInk[size_t(li)] = {0, l.width};
  }

  // Alignment: the block's first baseline, then each line's start.
  float top, bottom;  // relative to the first baseline
  if (s.alignByGeometry) {
    top = inkTop;
    bottom = inkBottom;
  } else {
    top = ascent;
    bottom = ascent - block.extent.y;
  }
  float height = top - bottom, baseline0;
  if (s.vAlign == 0) baseline0 = box.y - top;
  else if (s.vAlign == 1) baseline0 = (box.y + height) * 0.5f - top;
  else baseline0 = -bottom;

  size_t ri = 0;
  for (int li = 0; li < n; ++li) {
    float lo = s.alignByGeometry ? lineInk[size_t(li)].minX : 0;
    float hi = s.alignByGeometry ? lineInk[size_t(li)].maxX : lines[size_t(li)].width;
    float x0 = s.hAlign == 0 ? -lo : s.hAlign == 1 ? (box.x - (lo + hi)) * 0.5f : box.x - hi;
    for (; ri < block.runs.size() && block.runs[ri].line == li; ++ri) {
      block.runs[ri].x += x0;
      block.runs[ri].baseline += baseline0;
    }
  }
  return block;
}

namespace {
// Every run measured once at one size and scaled to the others: no font to set up per size, so
// it predicts where the text stops fitting for the price of one size. Hinting does not scale
// exactly, so what it predicts is checked with the real engine.
class ScaledMeasure : public TextEngine {
 public:
  ScaledMeasure(TextEngine& engine, const std::string& font, int size) : engine_(engine), size_(size) {
    base_ = engine.metrics(font, size, false);
  }
  FontMetrics metrics(const std::string&, int size, bool) override {
    float k = float(size) / float(size_);
    return {base_.ascent * k, base_.descent * k, base_.lineSkip * k};
  }
  float advance(const std::string& font, int size, bool bold, std::string_view text) override {
    auto& widths = bold ? bold_ : plain_;
    auto it = widths.find(text);
    if (it == widths.end()) it = widths.emplace(std::string(text), engine_.advance(font, size_, bold, text)).first;
    return it->second * float(size) / float(size_);
  }
  InkBounds ink(const std::string&, int, bool, std::string_view) override { return {}; }  // fits needs none
  TexturePtr render(const std::string&, int, bool, std::string_view) override { return nullptr; }

 private:
  TextEngine& engine_;
  int size_;
  FontMetrics base_;
  std::map<std::string, float, std::less<>> plain_, bold_;
};

bool fitsAt(TextEngine& engine, TextSettings s, Vec2 box, int size) {
  s.size = size;
  s.alignByGeometry = false;  // placing the lines does not change whether they fit
  bool fits = false;
  layoutText(engine, s, box, &fits);
  return fits;
}
}  // namespace

int bestFitSize(TextEngine& engine, TextSettings s, Vec2 box, int minSize, int maxSize) {
  if (maxSize < minSize) std::swap(minSize, maxSize);
  int lo = std::max(1, minSize), hi = std::max(lo, maxSize);
  if (lo == hi || fitsAt(engine, s, box, hi)) return hi;
  // Halving over the scaled measure, then the real engine from there: the sizes either side of
  // the boundary, and on past it while the prediction was off.
  ScaledMeasure scaled(engine, std::string(s.font), hi);
  int a = lo, b = hi - 1;
  while (a < b) {
    int mid = a + (b - a + 1) / 2;
    if (fitsAt(scaled, s, box, mid)) a = mid;
    else b = mid - 1;
  }
  int size = a;
  if (fitsAt(engine, s, box, size)) {
    while (size + 1 < hi && fitsAt(engine, s, box, size + 1)) ++size;
  } else {
    while (size > lo && !fitsAt(engine, s, box, --size)) {
    }
  }
  return size;
}

}  // namespace gb
