#pragma once
// Breaks a card into columns by rows pieces that fly apart and fade out (explode), or fly in
// from scattered places and fade in (not explode). Each piece's scatter is drawn from the
// random source it is given (the game's shared generator), within -spread to spread - 1 on
// both axes.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/actions/PausableAction.h"

class CScene;
class CCardSprite;
class CImageSprite;

class CBurstAction : public CPausableAction {
public:
    using RandomSource = std::function<std::uint32_t()>;
    CBurstAction(CScene* scene, CCardSprite* card, int columns, int rows, int spread, int duration,
                 bool explode, float accelerationX, float accelerationY, RandomSource random);
    ~CBurstAction() override;

    void Start(std::int32_t tick) override;
    void Stop() override;
    void Advance(std::int32_t now) override;
    // The pieces are a card's: paused, they hide with the cards, and come back on resume.
    void Pause(std::int32_t now) override;
    void Resume(std::int32_t now) override;
    virtual void BuildPieces();

    struct Piece {
        CImageSprite* sprite;
        int homeX, homeY;
        int targetX, targetY;
    };
    const std::vector<Piece>& Pieces() const { return pieces_; }

private:
    CScene* scene_;
    CCardSprite* card_;
    int columns_;
    int rows_;
    int spread_;
    int duration_;
    bool explode_;
    float accelerationX_;
    float accelerationY_;
    RandomSource random_;
    float pieceWidth_;
    float pieceHeight_;
    std::vector<Piece> pieces_;
};
