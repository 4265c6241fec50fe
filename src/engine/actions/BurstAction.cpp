/*
 * Cuts a card's picture into a grid of small image sprites and moves them while their opacity
 * changes. The constructor builds the pieces and adds them to the scene, Advance places them by
 * the time since the start, and the destructor takes them off, so the scene must outlive the
 * action. One formula serves both directions: flying in runs the time backwards.
 */
#include "engine/actions/BurstAction.h"

#include <utility>

#include "engine/CardSprite.h"
#include "engine/Scene.h"

namespace {

constexpr int kPieceLayerAbove = 100000;

}  // namespace

CBurstAction::CBurstAction(CScene* scene, CCardSprite* card, int columns, int rows, int spread,
                           int duration, bool explode, float accelerationX, float accelerationY,
                           RandomSource random)
    : scene_(scene),
      card_(card),
      columns_(columns),
      rows_(rows),
      spread_(spread),
      duration_(duration),
      explode_(explode),
      accelerationX_(accelerationX),
      accelerationY_(accelerationY),
      random_(std::move(random)),
      pieceWidth_(static_cast<float>(card->Width()) / static_cast<float>(columns)),
      pieceHeight_(static_cast<float>(card->Height()) / static_cast<float>(rows)) {
    // Comes last, when the piece sizes and the random source are set. Called from a constructor,
    // this is the class's own version even if a subclass overrides it.
    BuildPieces();
}

CBurstAction::~CBurstAction() {
    for (const Piece& p : pieces_)
        scene_->RemoveSprite(p.sprite);
}

void CBurstAction::BuildPieces() {
    const auto scatter = [this] {
        const int range = 2 * spread_;
        // A spread of 40 gives 0 to 79 less 40, so -40 to 39. A spread of 0 gives 0 without a draw
        // and without a division by zero.
        return range > 0 ? static_cast<int>(random_() % static_cast<std::uint32_t>(range)) - spread_
                         : 0;
    };
    for (int i = 0; i < columns_ * rows_; ++i) {
        // The grid fills column by column: with 4 rows, piece 6 is column 1, row 2.
        const int column = i / rows_, row = i % rows_;
        const int ox = static_cast<int>(static_cast<float>(column) * pieceWidth_);
        const int oy = static_cast<int>(static_cast<float>(row) * pieceHeight_);
        auto* piece = new CImageSprite(
            card_->Left() + ox, card_->Top() + oy, card_->Layer() + kPieceLayerAbove,
            card_->Surface(), card_->SourceX() + ox, card_->SourceY() + oy,
            static_cast<int>(pieceWidth_), static_cast<int>(pieceHeight_), true, false, false);
        piece->SetAlpha(explode_ ? 255 : 0);
        scene_->SetColorKeyFromPixel(piece, 0, 0);
        scene_->AddSprite(piece);
        Piece p{piece, piece->Left(), piece->Top(), 0, 0};
        const int dx = scatter();  // the x offset is drawn first
        const int dy = scatter();
        p.targetX = p.homeX + dx;
        p.targetY = p.homeY + dy;
        pieces_.push_back(p);
    }
}

void CBurstAction::Start(std::int32_t tick) {
    CAction::Start(tick);
    if (explode_) card_->SetVisible(false);
}

void CBurstAction::Stop() {
    SetFinished(true);
    // Flying in, the card itself takes over from the pieces here; they stay in the scene until the
    // action is destroyed.
    if (!explode_) card_->SetVisible(true);
}

void CBurstAction::Pause(std::int32_t now) {
    for (const Piece& p : pieces_)
        p.sprite->SetVisible(false);
    CPausableAction::Pause(now);
}

void CBurstAction::Resume(std::int32_t now) {
    // Tested before the base call, which clears the paused state.
    if (IsPaused())
        for (const Piece& p : pieces_)
            p.sprite->SetVisible(true);
    CPausableAction::Resume(now);
}

void CBurstAction::Advance(std::int32_t now) {
    if (IsPaused() || IsFinished()) return;
    const std::int32_t elapsed = now - StartTime();
    if (elapsed >= duration_) {
        Stop();
        return;
    }
    // At t = 0 a piece is at home and opaque; exploding counts up from there, flying in counts
    // down to it.
    const float t = static_cast<float>(explode_ ? elapsed : duration_ - elapsed);
    const float d = static_cast<float>(duration_);
    for (const Piece& p : pieces_) {
        // The path leads away from the target point, mirrored at home: with home 100, target 80
        // and no acceleration, 500 of 1000 ms gives 100 + 20 / 1000 * 500 = 110, at opacity 255 -
        // 127 = 128.
        const int x = static_cast<int>(static_cast<float>(p.homeX) +
                                       static_cast<float>(p.homeX - p.targetX) / d * t +
                                       0.5f * accelerationX_ * t * t);
        const int y = static_cast<int>(static_cast<float>(p.homeY) +
                                       static_cast<float>(p.homeY - p.targetY) / d * t +
                                       0.5f * accelerationY_ * t * t);
        p.sprite->PlaceAt(x, y);
        p.sprite->SetAlpha(255 - static_cast<int>(t / d * 255.0f));
    }
}
