#pragma once
// The card game: one game of as many levels as the player survives. Each level deals a fresh
// field against a clock; three open cards that make a combination score and leave the table,
// with a QuickHand bonus for speed; a cleared field pays a bonus and deals the next level; the
// game ends when the time runs out or, with the deck empty, no move is left, and the result
// goes into the current tournament's table. The rules and the numbers live in the table model,
// the selection and the game state; the scene shows them with sprites and animations and syncs
// its view after every change. Primary thread, but for OnKeyDown.

#include <memory>

#include "base/RefPtr.h"
#include "base/Str.h"
#include "engine/Scene.h"
#include "rules/Combination.h"
#include "rules/GameState.h"
#include "rules/LevelRules.h"
#include "rules/Selection.h"
#include "rules/Table.h"

class CCardField;
class CCountdownAction;
class CGameLog;
class CGapiSurface;
class CImageSprite;
class CMusicTrack;
class CNumberSprite;
class CRectSprite;
class CScoreAdderAction;
class CSoundEffect;
class CTextSprite;
class CTimerAction;

class CGameScene : public CScene {
public:
    CGameScene();
    ~CGameScene() override;

    void Load() override;
    void Enter() override;
    void Leave() override;
    void Update() override;
    void OnSpriteTapped(CSprite* sprite, int x, int y) override;
    // Window thread, under the scene lock: any key during a level suspends the program and
    // pauses the game; a pause taken in a banner or the bonus holds the next level's clock.
    void OnKeyDown(std::uint32_t key, const GDKEYLIST& keys) override;
    // Window thread, under the scene lock: a running level pauses as by the pause button, and
    // stays paused when the focus comes back.
    void OnFocusLost() override;

    void StartLevel();
    void ClearLevel();
    void SetUpLevel();
    void EndLevel(bool cleared);
    void ShowBanner(const CStr& text, int duration, CSoundEffect* jingle, bool levelStart);
    void TogglePause(bool withActions);
    void ToggleSound();

    // Selection and scoring.
    void ToggleSelection(int pile);
    void ClearSelection();
    CombinationKind JudgeSelection();
    void AddScore(int points);
    void RemoveCombination(CombinationKind kind);
    bool AnyMovePossible() const;
    bool IsFieldClear() const;
    void AwardLevelBonus();

    int Level() const { return state_.level; }
    bool IsPlaying() const { return playing_; }
    bool IsPaused() const { return paused_; }
    const CCardField* Field() const { return field_.get(); }
    const CTable& Table() const { return table_; }
    const CGameState& State() const { return state_; }

private:
    CNumberSprite* AddNumber(int x, int y, int horizontal, int vertical);
    CRectSprite* AddButton(int x, int y, int w, int h, int tag);
    void Play(CSoundEffect* effect) const;
    void CountCardEvent(int pile);
    void RemoveEntry(int index);
    void PayBonus(int value, CNumberSprite* from);  // the time or deck left flies to the score
    void ShowState();  // the score, hi-score and counter numbers take the state's values
    void ShowTable();  // the field's sprites and the deck count take the table's

    CSoundEffect* cheer_ = nullptr;
    CSoundEffect* select_ = nullptr;
    CSoundEffect* deck_ = nullptr;
    CSoundEffect* refuse_ = nullptr;
    CSoundEffect* levelJingle_ = nullptr;
    CSoundEffect* gameOverJingle_ = nullptr;
    CMusicTrack* music_ = nullptr;
    CGapiSurface* cardSheet_ = nullptr;

    CImageSprite* cheering_ = nullptr;
    CImageSprite* mug_ = nullptr;
    CNumberSprite* timerNumber_ = nullptr;
    CImageSprite* pauseIcon_ = nullptr;
    CImageSprite* soundIcon_ = nullptr;
    CTextSprite* pausedText_ = nullptr;
    CNumberSprite* deckCount_ = nullptr;
    CNumberSprite* score_ = nullptr;
    CNumberSprite* hiScore_ = nullptr;
    CNumberSprite* quickHand_ = nullptr;
    CNumberSprite* sameValue_ = nullptr;
    CNumberSprite* sequence_ = nullptr;
    CNumberSprite* sameSuit_ = nullptr;
    CScoreAdderAction* collector_ = nullptr;

    CRefPtr<CTimerAction> timer_;
    CRefPtr<CCountdownAction> countdown_;
    std::unique_ptr<CCardField> field_;  // the view of table_, none between levels
    CTable table_;
    CSelection selection_;
    CRefPtr<CImageSprite> froth_[CTable::kPileCount];  // a selected pile's highlight
    CGameState state_;
    std::unique_ptr<CGameLog> log_;
    std::int32_t tournamentSeed_ = 0;  // of the current tournament, read on entering
    CStr closedText_;  // why the current tournament deals no game now; empty when it does
    CCheckPointCounter checkPoints_;  // runs across the levels of a game
    bool playing_ = false;
    bool paused_ = false;
    bool bannerShown_ = false;
    bool muted_ = false;
    bool soundRecorded_ = false;
    bool recordedMusic_ = true;
    bool recordedEffects_ = true;
};
