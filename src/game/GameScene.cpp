#include "game/GameScene.h"

#include <algorithm>

#include "app/AppFrame.h"
#include "app/Resources.h"
#include "app/Wrapping.h"
#include "engine/ImageSprite.h"
#include "engine/NumberImageSprite.h"
#include "engine/NumberSprite.h"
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
#include "game/Random.h"
#include "online/Results.h"
#include "online/Settings.h"
#include "online/TournamentList.h"
#include "online/TournamentTable.h"
#include "platform/os/Clock.h"
#include "sound/MusicTrack.h"
#include "sound/Sound.h"
#include "sound/SoundEffect.h"

namespace {

constexpr int kQuitTag = 300;
constexpr int kPauseTag = 301;
constexpr int kSoundTag = 302;
constexpr int kPileTag = CCardField::kPileTagBase;
constexpr int kTopLayer = 10002;

std::int32_t Tick() {
    return static_cast<std::int32_t>(CClock::TickCount());
}

}  // namespace

CGameScene::CGameScene() : CScene(kGameScreen) {}

CGameScene::~CGameScene() {
    // The field's piles leave the scene before the scene's own lists go.
    ClearSelection();
    field_.reset();
    if (timer_) timer_->Release();
    if (countdown_) countdown_->Release();
}

CNumberSprite* CGameScene::AddNumber(int x, int y, int horizontal, int vertical) {
    auto* n = new CNumberSprite(0, x, y, kTopLayer, true, false, -1);
    n->SetFont(gShared.mainFont);
    n->SetAnchor(horizontal, vertical);
    AddSprite(n);
    return n;
}

CRectSprite* CGameScene::AddButton(int x, int y, int w, int h, int tag) {
    auto* button = new CRectSprite(x, y, 9999, w, h, RGB(0, 0, 0), true, true);
    button->SetAlpha(0);
    button->SetTag(tag);
    AddSprite(button);
    return button;
}

void CGameScene::Load() {
    cheer_ = GetSoundEffect(109, u"WAVE");
    select_ = GetSoundEffect(112, u"WAVE");
    deck_ = GetSoundEffect(110, u"WAVE");
    refuse_ = GetSoundEffect(111, u"WAVE");
    levelJingle_ = GetSoundEffect(107, u"WAVE");
    gameOverJingle_ = GetSoundEffect(108, u"WAVE");
    music_ = GetMusicTrack(106, u"PTMOD");
    cardSheet_ = GetSurface(1001, u"GIF", false);

    AddImageFromResource(610, u"GIF", 0, 0, 0, 0, 0, -1, -1, false);
    cheering_ = AddImageFromResource(662, u"GIF", 120, 2, 1, 0, 0, 83, 61, true);
    mug_ = AddImageFromResource(660, u"GIF", 4, 4, kTopLayer, 0, 0, 20, 25, true);
    timerNumber_ = new CNumberSprite(0, 27, 11, 9999, true, false, -1);
    timerNumber_->SetFont(gShared.mainFont);
    AddSprite(timerNumber_);
    CImageSprite* quit = AddImageFromResource(663, u"GIF", 255, 7, 9999, 0, 0, -1, -1, false);
    SetColorKeyFromPixel(quit, 0, 19);
    pauseIcon_ = AddImageFromResource(651, u"GIF", 274, 7, 9999, 0, 0, -1, -1, false);
    pauseIcon_->SetSourceRect(0, 0, 18, 22);
    SetColorKeyFromPixel(pauseIcon_, 0, 0);
    soundIcon_ = AddImageFromResource(652, u"GIF", 297, 7, 9999, 0, 0, -1, -1, false);
    soundIcon_->SetSourceRect(0, 0, 16, 20);
    SetColorKeyFromPixel(soundIcon_, 0, 0);
    AddButton(255, 7, 13, 20, kQuitTag);
    AddButton(274, 7, 18, 22, kPauseTag);
    pausedText_ = new CTextSprite(CStr("Paused"), 160, 100, 10099, false, false, -1);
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

    collector_ = new CScoreAdderAction(this, score_);
    collector_->SetHiScore(hiScore_);
    AddAction(collector_);
    collector_->StartNow();
}

void CGameScene::Play(CSoundEffect* effect) const {
    if (effect && gSettings.effectsOn) effect->Play(false);
}

void CGameScene::Enter() {
    StopAllEffects();
    level_ = 0;
    playing_ = paused_ = false;
    pausedText_->SetVisible(false);
    deckCount_->SetVisible(true);
    pauseIcon_->SetSourceRect(0, 0, 18, 22);
    muted_ = !gSettings.musicOn && !gSettings.effectsOn;
    soundIcon_->SetSourceRect(muted_ ? 16 : 0, 0, 16, 20);
    gNameEntryDue = false;
    gLastPlace = -1;
    log_.reset();
    cardEvents_ = 0;
    CTournamentList list;
    list.Load(TournamentsKeyPath());
    const CTournament* t = CurrentTournament(list);
    CTournamentTable table;
    table.Load(*t);
    if (const CScoreEntry* best = table.EntryAt(0))
        hiScore_->SetValue(static_cast<int>(best->score));
    tournamentSeed_ = t->seed;
    if (gSettings.currentTournamentId != 0) log_ = std::make_unique<CGameLog>(t->start);
}

void CGameScene::Update() {
    if (!playing_) StartLevel();
    if (!timer_ || timer_->IsFinished()) EndLevel(false);
}

void CGameScene::StartLevel() {
    ++level_;
    playing_ = true;
    // A pause asked for during the last level's bonus holds on into this one.
    ClearLevel();
    field_.reset(CCardField::Build(this, cardSheet_));
    const std::int32_t time = TimeSeed();
    std::uint32_t seed = static_cast<std::uint32_t>(time);
    if (gSettings.currentTournamentId != 0)
        seed = static_cast<std::uint32_t>(WrappingAdd(time % 16000, tournamentSeed_));
    if (log_) {
        log_->AddLevelStart(time);
        log_->AddSeed(static_cast<std::int32_t>(seed));
    }
    SeedRandom(seed);
    field_->Shuffle();
    field_->Deal();
    if (paused_) field_->HidePiles();
    SetUpLevel();
    if (score_->GetValue() > hiScore_->GetValue()) hiScore_->SetValue(score_->GetValue());
    ShowBanner(CStr(level_ == 1 ? "Start Game!" : "Next Deal!"), 1500, levelJingle_, true);
    timer_->Start(Tick());
    countdown_->Start(Tick());
    // Paused during the banner: the level's time starts frozen, to run from the resume.
    if (paused_) {
        timer_->Pause(Tick());
        countdown_->Pause(Tick());
    }
}

void CGameScene::ClearLevel() {
    if (field_) {
        field_->ClearAll();
        field_.reset();
    }
    auto drop = [this](CAction* action) {
        if (!action) return;
        RemoveAction(action);
        action->Release();
    };
    drop(timer_);
    drop(countdown_);
    timer_ = nullptr;
    countdown_ = nullptr;
    for (CNumberSprite* n :
         {quickHand_, timerNumber_, deckCount_, sameValue_, sequence_, sameSuit_})
        n->SetValue(0);
    while (!selection_.IsEmpty())
        RemoveEntry(selection_.Count() - 1);
}

void CGameScene::SetUpLevel() {
    const int duration = std::max(40000, 280000 - 40000 * level_);
    if (level_ == 1) score_->SetValue(0);
    quickHand_->SetValue(1000);
    deckCount_->SetValue(field_->CardCount(CCardField::kDeck));
    timer_ = new CTimerAction(this, mug_, timerNumber_, duration);
    timer_->AddRef();
    AddAction(timer_);
    countdown_ = new CCountdownAction(quickHand_, 5000, 1000, 0, 10);
    countdown_->AddRef();
    AddAction(countdown_);
}

void CGameScene::ShowBanner(const CStr& text, int duration, CSoundEffect* jingle, bool levelStart) {
    StopMusic();
    if (gSettings.musicOn && jingle) jingle->Play(false);
    CImageSprite* panel = AddImageFromResource(661, u"GIF", 65, 75, 10099, 0, 0, -1, -1, false);
    auto* label =
        new CTextImageSprite(text, gShared.largeFont, 160, 100, 10100, true, false, false, 0);
    label->SetAnchor(kAnchorCentre, kAnchorCentre);
    SetColorKeyFromPixel(label, 0, 0);
    AddSprite(label);
    Wait(duration, false, false, false, true);
    RemoveSprite(label);
    RemoveSprite(panel);
    if (levelStart && !paused_ && gSettings.musicOn && music_) music_->Play(true);
}

void CGameScene::CountCardEvent(int pile) {
    if (log_) log_->AddCardEvent(pile);
    if (++cardEvents_ == 10) {
        if (log_) log_->AddCheckPoint(0);
        cardEvents_ = 0;
    }
}

void CGameScene::OnSpriteTapped(CSprite* sprite, int, int) {
    const int tag = sprite->Tag();
    if (tag == kQuitTag || tag == kPauseTag || tag == kSoundTag) {
        Play(gShared.buttonClick);
        if (tag == kQuitTag) RequestScene(kMenuScreen);
        if (tag == kPauseTag) TogglePause(true);
        if (tag == kSoundTag) ToggleSound();
        return;
    }
    if (!field_ || paused_ || tag < kPileTag || tag >= kPileTag + CCardField::kPileCount) return;
    const int pile = tag - kPileTag;
    if (pile == CCardField::kDeck) {
        Play(deck_);
        CountCardEvent(0);
        ClearSelection();
        field_->DrawFromDeck();
    } else if (field_->IsOpen(pile)) {
        ToggleSelection(pile);
    } else {
        Play(refuse_);
    }
    const CombinationKind kind = JudgeSelection();
    if (kind > kNoCombination) {
        const int q = quickHand_->GetValue();
        AddScore(q);
        if (score_->GetValue() >= hiScore_->GetValue()) hiScore_->SetValue(score_->GetValue());
        if (log_) log_->AddQuickHand(q);
        RemoveCombination(kind);
    }
    deckCount_->SetValue(field_->CardCount(CCardField::kDeck));
    if (IsFieldClear()) {
        timer_->Pause(Tick());
        countdown_->Pause(Tick());
        AwardLevelBonus();
        EndLevel(true);
    } else if (field_->IsEmpty(CCardField::kDeck) && !AnyMovePossible()) {
        EndLevel(false);
    }
}

void CGameScene::EndLevel(bool cleared) {
    ClearLevel();
    playing_ = false;
    if (log_) log_->AddLevelEnd(0);
    // The level's points are all in before the next level's hi-score check, even those a
    // pause froze on their way.
    collector_->LandAll();
    if (cleared) return;
    paused_ = false;
    ShowBanner(CStr("Game Over!"), 2500, gameOverJingle_, false);
    const CStr text = log_ ? log_->LogText() : CStr();
    const bool due =
        RecordResult(static_cast<std::uint32_t>(score_->GetValue()), log_ ? &text : nullptr);
    RequestScene(due && score_->GetValue() > 0 ? kNameEntryScreen : kHallOfFameScreen);
}

void CGameScene::Leave() {
    if (paused_) ResumeActions();  // nothing stays frozen for the next game
    log_.reset();
    ClearLevel();
    StopMusic();
    StopAllEffects();
    if (gSettings.musicOn && gShared.backgroundLoop) gShared.backgroundLoop->Play(true);
}

void CGameScene::TogglePause(bool withActions) {
    paused_ = !paused_;
    if (paused_) {
        if (log_) log_->AddPause(0);
        if (field_) field_->HidePiles();
        deckCount_->SetVisible(false);
        pausedText_->SetVisible(true);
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

void CGameScene::OnKeyDown(std::uint32_t, const GDKEYLIST&) {
    if (!playing_) return;
    if (!paused_) TogglePause(true);
    if (CAppFrame* frame = CAppFrame::Current()) frame->RequestSuspend();
}

// --- Selection and scoring.

CardFace CGameScene::FaceOf(int pile) const {
    const CCardSprite* card = field_->TopCard(pile);
    return {card->Suit(), card->Rank()};
}

void CGameScene::ToggleSelection(int pile) {
    for (int i = 0; i < selection_.Count(); ++i)
        if (selection_[i].pile == pile) {
            RemoveEntry(i);
            return;
        }
    const CPileSprite* p = field_->PileAt(pile);
    CImageSprite* froth =
        AddImageFromResource(1002, u"GIF", p->BaseRect().left - 7, p->BaseRect().top - 14,
                             p->Layer() + 1, 0, 0, 51, 69, true);
    froth->AddRef();
    auto* bubbling = new CFrameAction(froth, 300, false, kFramesSideBySide, false);
    AddAction(bubbling);
    bubbling->StartNow();
    if (selection_.Count() <= 1) Play(select_);
    // Falling rank, a new card before older ones of its rank, jokers last.
    const CardFace face = FaceOf(pile);
    int at = selection_.Count();
    if (face.suit != 4) {
        for (int i = 0; i < selection_.Count(); ++i)
            if (FaceOf(selection_[i].pile).rank <= face.rank) {
                at = i;
                break;
            }
    }
    selection_.InsertAt(at, {pile, froth});
}

void CGameScene::RemoveEntry(int index) {
    CImageSprite* froth = selection_[index].highlight;
    selection_.RemoveAt(index);
    RemoveSprite(froth);
    froth->Release();
}

void CGameScene::ClearSelection() {
    while (!selection_.IsEmpty())
        RemoveEntry(0);
}

void CGameScene::AddScore(int points) {
    score_->SetValue(score_->GetValue() + points);
}

CombinationKind CGameScene::JudgeSelection() {
    if (selection_.Count() < 3) return kNoCombination;
    const Judgement j = JudgeCards(FaceOf(selection_[0].pile), FaceOf(selection_[1].pile),
                                   FaceOf(selection_[2].pile));
    if (j.kind == kNoCombination) {
        ClearSelection();
        Play(refuse_);
        return kNoCombination;
    }
    AddScore(CombinationPoints(j, level_));
    if (j.sameSuit && (j.kind == kSameValue || j.kind == kSequence))
        sameSuit_->SetValue(sameSuit_->GetValue() + 1);
    CNumberSprite* counter = j.kind == kSameValue  ? sameValue_
                             : j.kind == kSequence ? sequence_
                                                   : sameSuit_;
    counter->SetValue(counter->GetValue() + 1);
    for (const SelectedCard& s : selection_)
        CountCardEvent(s.pile);
    return j.kind;
}

void CGameScene::RemoveCombination(CombinationKind kind) {
    countdown_->Pause(Tick());
    while (!selection_.IsEmpty()) {
        const int pile = selection_[0].pile;
        CCardSprite* card = field_->TopCard(pile);
        const int layer = field_->PileAt(pile)->Layer();
        if (gSettings.burstCards) {
            auto* burst = new CBurstAction(this, card, 4, 4, 40, 1000, true, 0, 0);
            AddAction(burst);
            burst->StartNow();
        } else if (gSettings.flyingCards) {
            auto* copy = new CImageSprite(card->Left(), card->Top(), layer + 100000,
                                          card->Surface(), card->SourceX(), card->SourceY(),
                                          card->Width(), card->Height(), true, false, false);
            SetColorKeyFromPixel(copy, 0, 0);
            auto* flight = new CCardFlightAction(this, copy, {card->Left(), card->Top()},
                                                 {150 - 50 * kind, 200}, 500);
            AddAction(flight);
            flight->StartNow();
        }
        field_->MoveTop(pile, CCardField::kDiscard, 1);
        RemoveEntry(0);
    }
    cheering_->SetSourceRect(0, 0, 83, 61);
    auto* cheer = new CFrameAction(cheering_, 700, false, kFramesSideBySide, false);
    AddAction(cheer);
    cheer->StartNow();
    Play(cheer_);
    field_->FlipOpenCardsUp();
    if (field_->IsEmpty(CCardField::kWaste) && !field_->IsEmpty(CCardField::kDeck)) {
        field_->MoveTop(CCardField::kDeck, CCardField::kWaste, 1);
        field_->TurnTopUp(CCardField::kWaste);
    }
    countdown_->Resume(Tick());
    countdown_->Start(Tick());
}

bool CGameScene::AnyMovePossible() const {
    std::vector<CardFace> open;
    for (int i = 1; i <= 19; ++i)
        if (field_->IsOpen(i)) open.push_back(FaceOf(i));
    return ::AnyMovePossible(open);
}

bool CGameScene::IsFieldClear() const {
    for (int i = 2; i <= 19; ++i)
        if (!field_->IsEmpty(i)) return false;
    return true;
}

void CGameScene::FlyToScore(int value, CNumberSprite* from, int duration) {
    Rect r;
    from->GetRect(r);
    auto* label = new CNumberImageSprite(value, gShared.mainFont, r.left, r.top, from->Layer() + 1,
                                         true, false, false, 0);
    SetColorKeyFromPixel(label, 0, 0);
    collector_->LaunchFlight(label, {r.left, r.top}, nullptr, duration);
}

void CGameScene::AwardLevelBonus() {
    auto* bonus = new CNumberImageSprite(10000 * level_, gShared.largeFont, 180, 20, 20000, true,
                                         false, false, 0);
    SetColorKeyFromPixel(bonus, 0, 0);
    collector_->LaunchFlight(bonus, {140, 60}, nullptr, 1000);
    if (timerNumber_->GetValue() > 0) {
        Wait(300, false, false, false, true);
        FlyToScore(timerNumber_->GetValue() * 10, timerNumber_, 700);
    }
    if (deckCount_->GetValue() > 0) {
        Wait(300, false, false, false, true);
        FlyToScore(deckCount_->GetValue() * 1000, deckCount_, 700);
    }
    Wait(700, false, false, false, true);
}
