/*
 * Runs the game screen from the first deal to the stored result. Load builds the lasting sprites
 * and Enter resets them for a new game; Update then starts a level whenever none is being played
 * and ends it when the timer runs out. Taps change the table and the score state first, and Sync
 * and ShowState carry the result to the sprites. A cleared level returns control to Update for the
 * next deal, while a lost one records the game and asks for another screen. Banners and bonuses
 * wait in the middle of these steps, so a pause can arrive there.
 */
#include "game/GameScene.h"

#include <algorithm>
#include <utility>

#include "engine/FrameHost.h"
#include "engine/ImageSprite.h"
#include "engine/NumberImageSprite.h"
#include "engine/NumberSprite.h"
#include "engine/PictureCache.h"
#include "engine/RectSprite.h"
#include "engine/TextImageSprite.h"
#include "engine/TextSprite.h"
#include "engine/actions/BurstAction.h"
#include "engine/actions/CardFlightAction.h"
#include "engine/actions/CountdownAction.h"
#include "engine/actions/FrameAction.h"
#include "engine/actions/ScoreAdderAction.h"
#include "engine/actions/TimerAction.h"
#include "game/CardField.h"
#include "game/GameLog.h"
#include "game/Layers.h"
#include "game/ScreenId.h"
#include "game/SharedAssets.h"
#include "game/TimeSeed.h"
#include "platform/os/Clock.h"
#include "platform/resources/ResourceIds.h"
#include "rules/Random.h"
#include "sound/MusicTrack.h"
#include "sound/Sound.h"
#include "sound/SoundCache.h"
#include "sound/SoundEffect.h"
#include "stores/Results.h"
#include "stores/Settings.h"
#include "stores/TournamentList.h"
#include "stores/TournamentTable.h"

namespace {

constexpr int kQuitTag = 300;
constexpr int kPauseTag = 301;
constexpr int kSoundTag = 302;
// The 21 piles take tags 400 to 420, clear of the button tags above, so one tag tells a tap's
// target.
constexpr int kPileTag = CCardField::kPileTagBase;

std::int32_t Tick() {
    return static_cast<std::int32_t>(CClock::TickCount());
}

}  // namespace

CGameScene::CGameScene() : CScene(kGameScreen) {}

CGameScene::~CGameScene() {
    // The field's piles leave the scene before the scene's own lists go; the scene stops the
    // score collector after this object is gone, so its last landings go to the number alone.
    if (collector_) collector_->SetOnLand(nullptr);
    // Goes through RemoveEntry to take the froth sprites off the scene; dropping the references
    // alone would leave them there.
    ClearSelection();
    field_.reset();
    timer_.Reset();
    countdown_.Reset();
}

// Makes a counter that starts at 0. The anchors say which point of the number (x, y) names: the
// score is held by its end at x = 313, so further digits extend it to the left.
CNumberSprite* CGameScene::AddNumber(int x, int y, int horizontal, int vertical) {
    auto* n = new CNumberSprite(0, x, y, kLayerCounters, true, false, -1);
    n->SetFont(gShared.mainFont);
    n->SetAnchor(horizontal, vertical);
    AddSprite(n);
    return n;
}

// Makes a bare tap area: opacity 0 hides the rectangle, but it still takes taps. It lies over an
// icon drawn separately, and its tag tells OnSpriteTapped which button was meant.
CRectSprite* CGameScene::AddButton(int x, int y, int w, int h, int tag) {
    auto* button = new CRectSprite(x, y, kLayerHud, w, h, RGB(0, 0, 0), true, true);
    button->SetAlpha(0);
    button->SetTag(tag);
    AddSprite(button);
    return button;
}

void CGameScene::Load() {
    cheer_ = GetSoundEffect(kWaveCheer, u"WAVE");
    select_ = GetSoundEffect(kWaveSelection, u"WAVE");
    deck_ = GetSoundEffect(kWaveDeckFlick, u"WAVE");
    refuse_ = GetSoundEffect(kWaveRefusal, u"WAVE");
    levelJingle_ = GetSoundEffect(kWaveLevelJingle, u"WAVE");
    gameOverJingle_ = GetSoundEffect(kWaveGameOverJingle, u"WAVE");
    music_ = GetMusicTrack(kPtmodTune, u"PTMOD");
    cardSheet_ = GetSurface(kGifCardFaces, u"GIF", false);

    AddImageFromResource(kGifGameTable, u"GIF", 0, 0, kLayerBackdrop, 0, 0, -1, -1, false);
    cheering_ =
        AddImageFromResource(kGifCheerFrames, u"GIF", 120, 2, kLayerPanel, 0, 0, 83, 61, true);
    mug_ = AddImageFromResource(kGifMugFrames, u"GIF", 4, 4, kLayerCounters, 0, 0, 20, 25, true);
    timerNumber_ = new CNumberSprite(0, 27, 11, kLayerHud, true, false, -1);
    timerNumber_->SetFont(gShared.mainFont);
    AddSprite(timerNumber_);
    CImageSprite* quit =
        AddImageFromResource(kGifQuitButton, u"GIF", 255, 7, kLayerHud, 0, 0, -1, -1, false);
    SetColorKeyFromPixel(quit, 0, 19);
    pauseIcon_ =
        AddImageFromResource(kGifPauseButtons, u"GIF", 274, 7, kLayerHud, 0, 0, -1, -1, false);
    // The picture holds two 18 by 22 icons side by side: source x 0 shows during play, 18 during a
    // pause. The sound icon below works the same way with 16 by 20 icons, the second one meaning
    // muted.
    pauseIcon_->SetSourceRect(0, 0, 18, 22);
    SetColorKeyFromPixel(pauseIcon_, 0, 0);
    soundIcon_ =
        AddImageFromResource(kGifSoundButtons, u"GIF", 297, 7, kLayerHud, 0, 0, -1, -1, false);
    soundIcon_->SetSourceRect(0, 0, 16, 20);
    SetColorKeyFromPixel(soundIcon_, 0, 0);
    AddButton(255, 7, 13, 20, kQuitTag);
    AddButton(274, 7, 18, 22, kPauseTag);
    pausedText_ = new CTextSprite(CStr("Paused"), 160, 100, kLayerBanner, false, false, -1);
    pausedText_->SetFont(gShared.largeFont);
    pausedText_->SetAnchor(kAnchorCentre, kAnchorCentre);
    AddSprite(pausedText_);
    AddButton(297, 7, 16, 20, kSoundTag);
    deckCount_ = AddNumber(116, 190, kAnchorCentre, kAnchorCentre);
    score_ = AddNumber(313, 217, kAnchorEnd, kAnchorCentre);
    hiScore_ = AddNumber(313, 204, kAnchorEnd, kAnchorCentre);
    quickHand_ = AddNumber(313, 230, kAnchorEnd, kAnchorCentre);
    sameValue_ = AddNumber(100, 211, kAnchorCentre, kAnchorCentre);
    sequence_ = AddNumber(60, 211, kAnchorCentre, kAnchorCentre);
    sameSuit_ = AddNumber(20, 211, kAnchorCentre, kAnchorCentre);

    // Landed bonuses count in the game's score, and the hi-score follows the score up.
    collector_ = new CScoreAdderAction(this, score_, [this](int points) {
        // The score rises before the hi-score is raised to it, and the numbers are shown last.
        // This hook uses the screen object, which is why the destructor takes it back.
        state_.AddScore(points);
        state_.RaiseHiScore();
        ShowState();
    });
    AddAction(collector_);
    // Started once here and not per level, so that flights can be launched at any time during
    // play.
    collector_->StartNow();
}

// Plays nothing for a null effect or with effects switched off. The jingles don't come through
// here: ShowBanner plays them under the music setting.
void CGameScene::Play(CSoundEffect* effect) const {
    if (effect && gSettings.effectsOn) effect->Play(false);
}

void CGameScene::Enter() {
    StopAllEffects();
    // Level 0 means that nothing has been dealt yet. StartLevel raises it to 1 for the first deal,
    // and playing_ = false makes the next Update call StartLevel.
    state_.level = 0;
    playing_ = paused_ = false;
    pausedText_->SetVisible(false);
    deckCount_->SetVisible(true);
    pauseIcon_->SetSourceRect(0, 0, 18, 22);
    muted_ = !gSettings.musicOn && !gSettings.effectsOn;
    soundIcon_->SetSourceRect(muted_ ? 16 : 0, 0, 16, 20);
    gNameEntryDue = false;
    gLastPlace = -1;
    log_.reset();
    checkPoints_.Reset();
    CTournamentList list;
    list.Load(TournamentsKeyPath());
    const CTournament* t = CurrentTournament(list);
    CTournamentTable table;
    table.Load(*t);
    if (const CScoreEntry* best = table.EntryAt(0)) {
        state_.hiScore = static_cast<int>(best->score);
        hiScore_->SetValue(state_.hiScore);
    }
    tournamentSeed_ = t->seed;
    closedText_ = CStr();
    // Id 0 plays without a log and at any time. Any other id logs the game and checks the
    // tournament's opening times.
    if (gSettings.currentTournamentId != 0) {
        log_ = std::make_unique<CGameLog>(t->start);
        // The server takes no game dealt outside the tournament: none is dealt.
        const std::int32_t now = LocalNow();
        // An end of 0 means no end. The second of the end is already closed, while the second of
        // the start is already open.
        if (t->end != 0 && now >= t->end) closedText_ = CStr("Tournament over!");
        if (now < t->start) closedText_ = CStr("Not started yet!");
    }
}

void CGameScene::Update() {
    if (!playing_) StartLevel();
    // Without this return the missing timer would count as time up, and EndLevel would record a
    // game that was never dealt.
    if (!closedText_.IsEmpty()) return;  // nothing was dealt
    if (!timer_ || timer_->IsFinished()) EndLevel(false);
}

// Deals the next level in a fixed order: clear the old one, seed, shuffle, deal, show the table,
// build the timers, show the banner, and only then start the clocks.
void CGameScene::StartLevel() {
    if (state_.level == 0 && !closedText_.IsEmpty()) {
        // Set although nothing is dealt, so that Update doesn't come back here and show the banner
        // again.
        playing_ = true;
        ShowBanner(closedText_, CLevelRules::kStartBannerMs, nullptr, false);
        RequestScene(kTournamentScreen);
        return;
    }
    ++state_.level;
    // Set before the banner, because the key and focus handlers pause only while playing_ is true.
    playing_ = true;
    // A pause asked for during the last level's bonus holds on into this one.
    ClearLevel();
    field_.reset(CCardField::Build(this, cardSheet_));
    // The time alone seeds a free game; a tournament mixes in its own seed. The log keeps both the
    // time and the resulting seed.
    const std::int32_t time = TimeSeed();
    std::uint32_t seed = static_cast<std::uint32_t>(time);
    if (gSettings.currentTournamentId != 0)
        seed = CLevelRules::TournamentSeed(time, tournamentSeed_);
    if (log_) {
        log_->AddLevelStart(time);
        log_->AddSeed(static_cast<std::int32_t>(seed));
    }
    // Nothing draws from the shared generator between seeding and shuffling, so the shuffle starts
    // exactly from the logged seed. The card bursts draw their numbers later.
    SeedRandom(seed);
    table_.Shuffle(SharedRandom());
    table_.Deal();
    field_->Sync(table_);
    // The field is new, so a pause that was asked for earlier has to be applied to its piles
    // again.
    if (paused_) field_->HidePiles();
    SetUpLevel();
    state_.RaiseHiScore();
    ShowState();
    ShowBanner(CStr(state_.level == 1 ? "Start Game!" : "Next Deal!"), CLevelRules::kStartBannerMs,
               levelJingle_, true);
    // The clocks start after the banner, so the time it stays on screen costs the player nothing.
    timer_->Start(Tick());
    countdown_->Start(Tick());
    // Paused during the banner (a key, the focus gone): the level starts held until resumed.
    if (paused_) {
        timer_->Pause(Tick());
        countdown_->Pause(Tick());
    }
}

// Returns the screen to an empty table. StartLevel, EndLevel and Leave all call it, often one
// after the other, so the field and both actions are tested for null first. The score stays, since
// EndLevel still needs it.
void CGameScene::ClearLevel() {
    if (field_) {
        field_->ClearAll();
        field_.reset();
    }
    table_.Clear();
    // The scene lets go of the action first; the screen's own reference keeps it alive until the
    // reset.
    if (timer_) RemoveAction(timer_.Get());
    timer_.Reset();
    if (countdown_) RemoveAction(countdown_.Get());
    countdown_.Reset();
    state_.ClearLevel();
    quickHand_->SetValue(state_.quickHand);
    timerNumber_->SetValue(0);
    // PayBonus hides this number and the deck count when they turn into points, so both are
    // brought back here.
    timerNumber_->SetVisible(true);
    deckCount_->SetValue(0);
    deckCount_->SetVisible(!paused_);  // a pause hides the deck's count with the cards
    ShowState();
    while (!selection_.IsEmpty())
        RemoveEntry(selection_.Count() - 1);
}

// Needs a dealt table, since it shows the deck's card count. Both actions are only made and added
// here; StartLevel starts them after the banner.
void CGameScene::SetUpLevel() {
    const int duration = CLevelRules::LevelTime(state_.level);
    state_.SetUpLevel();
    ShowState();
    quickHand_->SetValue(state_.quickHand);
    deckCount_->SetValue(table_.CardCount(CTable::kDeck));
    timer_ = new CTimerAction(this, mug_, timerNumber_, duration);
    AddAction(timer_.Get());
    countdown_ =
        new CCountdownAction(quickHand_, CLevelRules::kQuickHandMs, CLevelRules::kQuickHandFull,
                             CLevelRules::kQuickHandEmpty, CLevelRules::kQuickHandSteps);
    AddAction(countdown_.Get());
}

// Shows a message over the table and returns only when its time is over, so callers can rely on
// the banner being gone. The jingle follows the music setting and may be null.
void CGameScene::ShowBanner(const CStr& text, int duration, CSoundEffect* jingle, bool levelStart) {
    StopMusic();
    if (gSettings.musicOn && jingle) jingle->Play(false);
    CImageSprite* panel =
        AddImageFromResource(kGifBannerPanel, u"GIF", 65, 75, kLayerBanner, 0, 0, -1, -1, false);
    auto* label = new CTextImageSprite(text, gShared.largeFont, 160, 100, kLayerBanner + 1, true,
                                       false, false, 0);
    label->SetAnchor(kAnchorCentre, kAnchorCentre);
    SetColorKeyFromPixel(label, 0, 0);
    AddSprite(label);
    // "Paused" would print over the banner's words; a pause during the banner shows it after.
    bannerShown_ = true;
    pausedText_->SetVisible(false);
    Wait(duration);
    bannerShown_ = false;
    // The pause state is read afresh, because a key or a lost focus may have paused the game
    // during the wait.
    pausedText_->SetVisible(paused_);
    RemoveSprite(label);
    RemoveSprite(panel);
    // If the game was paused during the banner the music stays off here; TogglePause starts it on
    // resume.
    if (levelStart && gSettings.musicOn && music_ && !paused_) music_->Play(true);
}

void CGameScene::CountCardEvent(int pile) {
    if (log_) log_->AddCardEvent(pile);
    // The counter is asked before the log is tested, so it counts card events in games without a
    // log too. Time 0 makes the log read the clock.
    if (checkPoints_.Count() && log_) log_->AddCheckPoint(0);
}

// Handles one tap from start to finish: a button, or a pile followed by judging the selection,
// paying for a combination and checking whether the level is over.
void CGameScene::OnSpriteTapped(CSprite* sprite, int, int) {
    const int tag = sprite->Tag();
    // The buttons come before the pause test below, so a paused game can still be resumed, muted
    // or left.
    if (tag == kQuitTag || tag == kPauseTag || tag == kSoundTag) {
        Play(gShared.buttonClick);
        if (tag == kQuitTag) RequestScene(kMenuScreen);
        if (tag == kPauseTag) TogglePause(true);
        if (tag == kSoundTag) ToggleSound();
        return;
    }
    // Ignores piles between levels and during a pause, and tags outside the pile range.
    if (!field_ || paused_ || tag < kPileTag || tag >= kPileTag + CTable::kPileCount) return;
    const int pile = tag - kPileTag;
    if (pile == CTable::kDeck) {
        Play(deck_);
        CountCardEvent(kLogDeckTap);
        // The selection names piles, not cards, and a draw can change the card on the waste pile,
        // so no choice is carried over.
        ClearSelection();
        table_.DrawFromDeck();
        field_->Sync(table_);
    } else if (table_.IsOpen(pile)) {
        ToggleSelection(pile);
    } else {
        Play(refuse_);
    }
    // Judged after every pile tap; until the selection is full this gives kNoCombination and
    // leaves it alone.
    const CombinationKind kind = JudgeSelection();
    if (kind > kNoCombination) {
        // Read before RemoveCombination starts the countdown anew. JudgeSelection has logged the
        // cards by now, so the bonus follows them in the log.
        const int q = countdown_ ? countdown_->Current() : 0;
        state_.AddQuickHand(q);
        ShowState();
        if (log_) log_->AddQuickHand(q);
        RemoveCombination(kind);
    }
    deckCount_->SetValue(table_.CardCount(CTable::kDeck));
    if (IsFieldClear()) {
        // Both clocks stand still during the bonus waits, so the time left that is paid out
        // doesn't shrink and the timer can't run out.
        timer_->Pause(Tick());
        countdown_->Pause(Tick());
        AwardLevelBonus();
        EndLevel(true);
    } else if (table_.IsEmpty(CTable::kDeck) && !AnyMovePossible()) {
        // The game is lost only when the deck is empty and the table offers no move; with cards in
        // the deck, play goes on.
        EndLevel(false);
    }
}

// Closes the level. When it was cleared, playing_ = false is enough for Update to deal the next
// one; otherwise the game is over, its result is recorded and the next screen is requested.
void CGameScene::EndLevel(bool cleared) {
    ClearLevel();
    playing_ = false;
    // Written before LogText is called below, so the recorded text includes the level's end.
    if (log_) log_->AddLevelEnd(0);
    // The level's points are all in before the next level's hi-score check, even those a
    // pause froze on their way.
    collector_->LandAll();
    if (cleared) return;
    paused_ = false;
    // The finished game is stored before its banner: one killed while "Game Over!" shows keeps
    // its result.
    const CStr text = log_ ? log_->LogText() : CStr();
    const bool due = RecordResult(static_cast<std::uint32_t>(state_.score), log_ ? &text : nullptr);
    ShowBanner(CStr("Game Over!"), CLevelRules::kGameOverBannerMs, gameOverJingle_, false);
    // The name is asked for only when recording says so and the score is above 0; other games go
    // straight to the hall of fame.
    RequestScene(due && state_.score > 0 ? kNameEntryScreen : kHallOfFameScreen);
}

// Only EndLevel records results, so a game left with the quit button is dropped here together with
// its log.
void CGameScene::Leave() {
    if (paused_) ResumeActions();  // nothing stays frozen for the next game
    log_.reset();
    ClearLevel();
    StopMusic();
    StopAllEffects();
    // Started after both stops, so that they can't silence it again.
    if (gSettings.musicOn && gShared.backgroundLoop) gShared.backgroundLoop->Play(true);
}

// Switches between play and pause and keeps the log, cards, deck count, text, actions, icon and
// music in step. It flips the state, so callers that only want to pause must test paused_ first.
void CGameScene::TogglePause(bool withActions) {
    paused_ = !paused_;
    if (paused_) {
        if (log_) log_->AddPause(0);
        // There is no field between levels; StartLevel hides the new one if the pause still holds.
        if (field_) field_->HidePiles();
        deckCount_->SetVisible(false);
        // While a banner is up the text stays hidden; ShowBanner shows it when the banner goes.
        pausedText_->SetVisible(!bannerShown_);
        if (withActions) PauseActions();
        pauseIcon_->SetSourceRect(18, 0, 18, 22);
        StopMusic();
    } else {
        if (log_) log_->AddResume(0);
        if (field_) field_->ShowPiles();
        deckCount_->SetVisible(true);
        pausedText_->SetVisible(false);
        if (withActions) ResumeActions();
        pauseIcon_->SetSourceRect(0, 0, 18, 22);
        if (!muted_ && gSettings.musicOn && music_) music_->Play(true);
    }
    if (gShared.toggleClick) gShared.toggleClick->Play(false);
}

void CGameScene::ToggleSound() {
    // The settings are recorded at the first tap only, since after muting both are false. With
    // music off and effects on, muting turns both off and the next tap brings back the effects
    // alone.
    if (!soundRecorded_) {
        soundRecorded_ = true;
        recordedMusic_ = gSettings.musicOn;
        recordedEffects_ = gSettings.effectsOn;
    }
    muted_ = !muted_;
    if (muted_) {
        gSettings.musicOn = gSettings.effectsOn = false;
        soundIcon_->SetSourceRect(16, 0, 16, 20);
        StopMusic();
    } else {
        gSettings.musicOn = recordedMusic_;
        gSettings.effectsOn = recordedEffects_;
        soundIcon_->SetSourceRect(0, 0, 16, 20);
        if (gSettings.musicOn && music_) music_->Play(true);
    }
    if (gShared.toggleClick) gShared.toggleClick->Play(false);
}

// Any key pauses a running game and asks the frame to suspend. A game already paused stays paused,
// and without a frame the pause is all that happens.
void CGameScene::OnKeyDown(std::uint32_t, const GDKEYLIST&) {
    if (!playing_) return;
    if (!paused_) TogglePause(true);
    if (CFrameHost* frame = CFrameHost::Current()) frame->RequestSuspend();
}

void CGameScene::OnFocusLost() {
    // Both tests are needed: TogglePause would lift a pause that is already on, and outside a
    // level there is nothing to pause.
    if (playing_ && !paused_) TogglePause(true);
}

// --- Selection and scoring.

void CGameScene::ShowState() {
    // Call this after any change of the state's score or combination counts. The quick-hand, timer
    // and deck numbers are not covered and are set where they change.
    score_->SetValue(state_.score);
    hiScore_->SetValue(state_.hiScore);
    sameValue_->SetValue(state_.sameValue);
    sequence_->SetValue(state_.sequence);
    sameSuit_->SetValue(state_.sameSuit);
}

// A second tap on a selected pile takes it out again. A new pile gets a froth picture over its
// card and joins the selection.
void CGameScene::ToggleSelection(int pile) {
    const int present = selection_.IndexOf(pile);
    if (present >= 0) {
        RemoveEntry(present);
        return;
    }
    if (selection_.IsFull()) return;
    const CPileSprite* p = field_->PileAt(pile);
    // Around a 37 by 54 card the 51 by 69 froth reaches 7 pixels out on both sides (7 + 37 + 7 =
    // 51), 14 above and 1 below. It lies one layer over its pile.
    CImageSprite* froth =
        AddImageFromResource(kGifFrothFrames, u"GIF", p->BaseRect().left - 7,
                             p->BaseRect().top - 14, p->Layer() + 1, 0, 0, 51, 69, true);
    auto* bubbling = new CFrameAction(froth, 300, false, kFramesSideBySide, false);
    AddAction(bubbling);
    bubbling->StartNow();
    // The count is taken before this pile is added, so the first and second picks sound and a
    // third is silent here.
    if (selection_.Count() <= 1) Play(select_);
    selection_.Toggle(pile, table_);
    froth_[pile] = froth;
}

void CGameScene::RemoveEntry(int index) {
    // The pile is looked up before RemoveAt, after which the index no longer names this entry.
    const int pile = selection_.PileAt(index);
    // Moving the reference empties the pile's slot at once, while the local one keeps the sprite
    // alive until the scene has removed it.
    const CRefPtr<CImageSprite> froth = std::move(froth_[pile]);
    selection_.RemoveAt(index);
    RemoveSprite(froth.Get());
}

void CGameScene::ClearSelection() {
    // Each removal shortens the selection, so entry 0 is the next one every time.
    while (!selection_.IsEmpty())
        RemoveEntry(0);
}

void CGameScene::AddScore(int points) {
    state_.AddScore(points);
    ShowState();
}

// Judges a full selection. A wrong one is refused and cleared. A valid one is scored and its cards
// are logged, but the selection stays, because RemoveCombination still needs its piles.
CombinationKind CGameScene::JudgeSelection() {
    if (!selection_.IsFull()) return kNoCombination;
    const Judgement j = selection_.Judge(table_);
    if (j.kind == kNoCombination) {
        ClearSelection();
        Play(refuse_);
        return kNoCombination;
    }
    state_.Score(j);
    ShowState();
    for (int i = 0; i < selection_.Count(); ++i)
        CountCardEvent(selection_.PileAt(i));
    return j.kind;
}

// Animates the cards of a valid combination off the table, moves them in the model, and starts a
// new quick-hand countdown.
void CGameScene::RemoveCombination(CombinationKind kind) {
    countdown_->Pause(Tick());
    // The loop below empties the selection entry by entry, so the pile numbers are copied first
    // for TakeCombination.
    int piles[CSelection::kFull];
    const int count = selection_.Count();
    for (int i = 0; i < count; ++i)
        piles[i] = selection_.PileAt(i);
    for (int i = 0; i < count; ++i) {
        // Read before Sync moves the card; the animations take their place and picture from where
        // it lies now.
        CCardSprite* card = field_->TopCard(piles[i]);
        const int layer = field_->PileAt(piles[i])->Layer();
        // The burst goes before the flight when both are switched on; with neither, the cards
        // leave without an animation.
        if (gSettings.burstCards) {
            auto* burst = new CBurstAction(this, card, 4, 4, 40, 1000, true, 0, 0, NextRandom);
            AddAction(burst);
            burst->StartNow();
        } else if (gSettings.flyingCards) {
            // A copy flies, since the card sprite itself goes to the discard pile in the Sync
            // below.
            auto* copy = new CImageSprite(card->Left(), card->Top(), layer + kLayerFlyingCard,
                                          card->Surface(), card->SourceX(), card->SourceY(),
                                          card->Width(), card->Height(), true, false, false);
            SetColorKeyFromPixel(copy, 0, 0);
            // The kind picks the landing place: 1 gives x = 100, 2 gives 50 and 3 gives 0, close
            // to the row of combination counters at 100, 60 and 20.
            auto* flight = new CCardFlightAction(this, copy, {card->Left(), card->Top()},
                                                 {150 - 50 * kind, 200}, 500);
            AddAction(flight);
            flight->StartNow();
        }
        RemoveEntry(0);
    }
    // The cards are on the discard pile while the animations play.
    table_.TakeCombination(piles, count);
    field_->Sync(table_);
    // Back to the first frame, because the last cheer ended on its final one.
    cheering_->SetSourceRect(0, 0, 83, 61);
    auto* cheer = new CFrameAction(cheering_, 700, false, kFramesSideBySide, false);
    AddAction(cheer);
    cheer->StartNow();
    Play(cheer_);
    // Lifts the pause made at the top; Start then begins a fresh run from the present tick.
    countdown_->Resume(Tick());
    countdown_->Start(Tick());
}

bool CGameScene::AnyMovePossible() const {
    return table_.AnyMovePossible();
}

bool CGameScene::IsFieldClear() const {
    return table_.IsFieldClear();
}

void CGameScene::PayBonus(int value, CNumberSprite* from) {
    // What is left turns into the points: its number leaves with them, not under them, and
    // comes back with the next level.
    Rect r;
    from->GetRect(r);
    auto* label = new CNumberImageSprite(value, gShared.mainFont, r.left, r.top, from->Layer() + 1,
                                         true, false, false, 0);
    SetColorKeyFromPixel(label, 0, 0);
    // The points don't count here but when the flight lands. Without a target point it goes to the
    // score's top-left corner, and EndLevel's LandAll brings in what is still on its way.
    collector_->LaunchFlight(label, {r.left, r.top}, nullptr, 700);
    from->SetVisible(false);
}

// Pays for a cleared level in turn: the clear bonus, then the time left, then the cards left in
// the deck, the last two only when above 0. It must run before ClearLevel, which drops the timer
// and empties the table that the amounts come from.
void CGameScene::AwardLevelBonus() {
    const LevelBonus b = CLevelRules::BonusFor(state_.level, timer_ ? timer_->TenthsLeft() : 0,
                                               table_.CardCount(CTable::kDeck));
    auto* bonus = new CNumberImageSprite(b.clear, gShared.largeFont, 180, 20, kLayerFlyingBonus,
                                         true, false, false, 0);
    SetColorKeyFromPixel(bonus, 0, 0);
    collector_->LaunchFlight(bonus, {140, 60}, nullptr, 1000);
    if (b.time > 0) {
        Wait(CLevelRules::kTimeBonusWaitMs);
        PayBonus(b.time, timerNumber_);
    }
    if (b.deck > 0) {
        Wait(CLevelRules::kDeckBonusWaitMs);
        PayBonus(b.deck, deckCount_);
    }
    // Gives the last flights time to be seen before EndLevel clears the table.
    Wait(CLevelRules::kClosingWaitMs);
}
