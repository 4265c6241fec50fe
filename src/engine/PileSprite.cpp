/*
 * Holds a fan of cards from bottom to top and works out where each one lies. Draw and Relayout
 * walk the cards by the same step rules, so a change to one must be made in the other. AddCards
 * and RemoveTop set the faces before they lay out, because the step after a card depends on which
 * way it faces. The base position is that of the bottom card; the sprite's box starts further left
 * or up when the fan grows that way.
 */
#include "engine/PileSprite.h"

#include <algorithm>

namespace {

constexpr int kEmptyWidth = 50;
constexpr int kEmptyHeight = 67;

}  // namespace

CPileSprite::CPileSprite(int x, int y, int layer, bool visible, bool tappable)
    : CSprite(x, y, layer, visible, tappable),
      baseRect_{x, y, x + 1, y + 1},
      baseX_(x),
      baseY_(y) {}

void CPileSprite::SetCounts(int closedCount, int openCount, int capacity) {
    closedCount_ = closedCount;
    openCount_ = openCount;
    capacity_ = capacity;
}

void CPileSprite::SetOffsets(int closedDx, int closedDy, int openDx, int openDy,
                             int maxClosedShown) {
    closedDx_ = closedDx;
    closedDy_ = closedDy;
    openDx_ = openDx;
    openDy_ = openDy;
    maxClosedShown_ = maxClosedShown;
}

void CPileSprite::SetPosition(int x, int y) {
    // The right and bottom edges move as far as the base does, so the tap rectangle keeps its
    // size.
    baseRect_ = {x, y, baseRect_.right + (x - baseX_), baseRect_.bottom + (y - baseY_)};
    baseX_ = x;
    baseY_ = y;
    PlaceAt(x - extentLeft_, y - extentUp_);
}

void CPileSprite::SetFaces() {
    const int n = cards_.Count();
    // Counts from the top: with 5 cards and openCount_ 2, cards 4 and 3 are face up and the rest
    // face down.
    for (int i = 0; i < n; ++i)
        cards_[n - 1 - i]->SetFaceDown(i >= openCount_);
}

void CPileSprite::Relayout() {
    if (cards_.IsEmpty()) {
        extentLeft_ = extentUp_ = 0;
        SetPosition(baseX_, baseY_);
        width_ = kEmptyWidth;
        height_ = kEmptyHeight;
        return;
    }
    int dx = 0, dy = 0, closedRun = 0;
    int right = 0, down = 0, left = 0, up = 0;
    // The top card is left out, since no card lies beyond it to be shifted by its step.
    for (int i = 0; i + 1 < cards_.Count(); ++i) {
        if (cards_[i]->IsFaceDown()) {
            // With a limit of 5 and a step of -1, a run of 8 face-down cards shifts the next card
            // by -5.
            if (closedRun < maxClosedShown_) {
                dx += closedDx_;
                dy += closedDy_;
            }
            ++closedRun;
        } else {
            closedRun = 0;
            dx += openDx_;
            dy += openDy_;
        }
        right = std::max(right, dx);
        down = std::max(down, dy);
        left = std::max(left, -dx);
        up = std::max(up, -dy);
    }
    const CCardSprite* top = TopCard();
    baseRect_.right = baseX_ + top->Width();
    baseRect_.bottom = baseY_ + top->Height();
    extentLeft_ = left;
    extentUp_ = up;
    // The extents must be set by now, because SetPosition subtracts them: base x 100 with
    // extentLeft_ 5 puts the box at 95.
    SetPosition(baseX_, baseY_);
    width_ = top->Width() + right + left;
    height_ = top->Height() + down + up;
}

void CPileSprite::Draw(CGapiSurface& surface) {
    int dx = 0, dy = 0, closedRun = 0;
    for (CCardSprite* card : cards_) {
        // Cards that are not drawn are placed too, so their positions stay current.
        card->PlaceAt(baseX_ + dx, baseY_ + dy);
        if (card->IsFaceDown()) {
            if (closedRun < maxClosedShown_) {
                card->Draw(surface);
                dx += closedDx_;
                dy += closedDy_;
            }
            ++closedRun;
        } else {
            card->Draw(surface);
            dx += openDx_;
            dy += openDy_;
            closedRun = 0;
        }
    }
}

bool CPileSprite::IsHit(int x, int y) {
    return IsVisible() && IsTappable() && !IsEmpty() && x >= baseRect_.left &&
           x < baseRect_.right && y >= baseRect_.top && y < baseRect_.bottom;
}

void CPileSprite::GetRect(Rect& rect) const {
    rect = {Left(), Top(), Left() + width_, Top() + height_};
}

int CPileSprite::AddCards(const CardList& cards) {
    int taken = 0;
    for (CCardSprite* card : cards) {
        if (cards_.Count() >= capacity_) break;
        cards_.Add(card);
        ++taken;
    }
    SetFaces();
    Relayout();
    return taken;
}

int CPileSprite::RemoveTop(int n) {
    n = std::min(n, cards_.Count());
    if (n <= 0) return 0;
    for (int i = 0; i < n; ++i)
        cards_.RemoveAt(cards_.Count() - 1);
    SetFaces();
    Relayout();
    return n;
}

CardList CPileSprite::TakeTop(int n) {
    n = std::min(n, cards_.Count());
    CardList taken;
    for (int i = 0; i < n; ++i)
        taken.Add(cards_[cards_.Count() - 1 - i]);
    // The pointers are copied before RemoveTop drops them; with n zero or negative the list is
    // empty and the pile unchanged.
    RemoveTop(n);
    return taken;
}

void CPileSprite::Clear() {
    cards_.Clear();
}

CCardSprite* CPileSprite::CardAt(int index) const {
    return index >= 0 && index < cards_.Count() ? cards_[index] : nullptr;
}

void CPileSprite::TurnTopUp() {
    if (CCardSprite* top = TopCard()) top->SetFaceDown(false);
}
