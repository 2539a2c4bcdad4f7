#pragma once

// The fixed texts of every screen in one language, read from that language's document
// (assets/lang/<Language>.json). Section and field names are the document's keys, spelled exactly
// as the document spells them ("Langauge" included).
//
// Decision: the section records live in namespace `loc` because their given names (`store`, `chat`,
// `profile`, `settings`, ...) are too common for the global namespace; the record's members keep the
// given names, so code reads `GS::Inst->_localData.settings.Langauge`.

#include <string>
#include <string_view>
#include <vector>

namespace loc {

struct Alert {
    std::string Areyousure;
    std::string AreyousureLeave;
    std::string Youwanttoquitthegame;
    std::string Pleasecheckyour;
    std::string OK;
    std::string NO;
    std::string YES;
    std::string WatchVideo;
    std::string Watchvideoandgetfreechips;
    std::string Watch;
    std::string Cancel;
    std::string alert;
    std::string Continue;
    std::string MicrophoneCamerapermissionsaremandatoryforbetteruserexperiences;
    std::string Permissions;
    std::string msg1;
    std::string msg2;
    std::string msg3;
    std::string Allow;
    std::string Deny;
    // The loading indicator's two texts.
    std::string Loading;
    std::string Connectingtoserver;
};

struct dashboard {
    std::string BUDDIES;
    std::string LEADERBOARD;
    std::string RATE;
    std::string SHARE;
    std::string GETCHIPS;
    std::string FREESPIN;
    std::string READYIN;
    std::string ShareCopied;  // the desktop's answer to "share": the text went to the clipboard
    // The two play tiles' captions and the caption before the level number.
    std::string PLAYNOW;
    std::string PRIVATETABLE;
    std::string LEVEL;
};

struct playing {
    std::string Searchingforaplayer;
    std::string GamestartinginXseconD;  // every capital "X" is replaced by the seconds left
    std::string Waitforthenextround;
    std::string Collectingbootamount;
    std::string Dealingthecards;
    std::string Bet;
    std::string Tokens;
    std::string WAITING;
    // The score sheet and the last hand; PickedUp and LeadsNext follow a player's name.
    std::string SCORES;
    std::string CardsLeft;
    std::string OUT;
    std::string WonLost;
    std::string LastHand;
    std::string PickedUp;
    std::string LeadsNext;
    // The result screen; every capital "X" of NewGameStartingInX is replaced by the seconds left.
    std::string YOUWON;
    std::string GAMEOVER;
    std::string CONTINUE;
    std::string EXIT;
    std::string LeftWithCards;
    std::string NewGameStartingInX;
    // The caption over a private table's code at the table, and its invitation button.
    std::string CODE;
    std::string INVITE;
    // The local player's turn, above his seat; the place of a seat that has gone out.
    std::string YourTurn;
    std::string Place1st;
    std::string Place2nd;
    std::string Place3rd;
    std::string Place4th;
    std::string Place5th;
};

struct store {
    std::string SHOP;
    std::string Nolistavailable;
    std::string GETFREECHIPS;
};

struct buddies {
    std::string BUDDIES;
    std::string ONLINE;
    std::string ALLFRIENDS;
    std::string REQUESTS;
    std::string BLOCK;
    std::string UNBLOCK;
    std::string NoBuddies;
    std::string NoOnlineBuddies;
    std::string NoRequests;
    std::string ACCEPT;
    std::string DECLINE;
};

struct leaderboard {
    std::string TOPEARNERS;
    std::string WINTOLOSSRATIO;
    std::string NoRecords;
};

struct chat {
    std::string CHATMESSAGES;
    std::string Entertext;
    std::string SEND;
    std::string INVITEFRIENDS;
    std::string NoFriends;
    std::string searchusername;
    std::string Gifts;
    std::string SendGift;
    std::string SendGifttoAll;
};

struct profile {
    std::string GamePlayed;
    std::string GameWon;
    std::string Audio;
    std::string Video;
    std::string REMOVEBUDDY;
    std::string ADDBUDDY;
    std::string REPORTISSUE;
    std::string CameraMask;
    std::string AbusingLanguage;
    std::string Spam;
    std::string Porn;
    std::string UPDATEPROFILEPICTURE;
    std::string CAMERA;
    std::string GALLERY;
};

struct settings {
    std::string Langauge;
    std::string LogOut;
    std::string Sound;
    std::string Vibrate;
    std::string SETTINGS;
    std::string Version;
};

struct privateTable {
    std::string CreateTable;
    std::string JoinTable;
    std::string Close;
    std::string SELECTTABLE;
    std::string Buyinamount;
    std::string PLAYER;
    std::string ENTERPRIVATETABLECODE;
    std::string TableCode;  // the code field's placeholder
};

struct welCome {
    std::string Welcome;
    std::string msg;
};

// The sign-in choices of the login screen.
struct login {
    std::string PlayasGuest;
    std::string SigninwithFacebook;
    std::string SigninwithGoogle;
    std::string SigninwithApple;
};

}  // namespace loc

// One (section, field) name pair of the record, as the documents spell them.
struct LocalizationKey {
    std::string_view section;
    std::string_view key;
};

struct LocalizationData {
    loc::Alert Alert;
    loc::dashboard dashboard;
    loc::playing playing;
    loc::store store;
    loc::buddies buddies;
    loc::leaderboard leaderboard;
    loc::chat chat;
    loc::profile profile;
    loc::settings settings;
    loc::privateTable privateTable;
    loc::welCome welCome;
    loc::login login;

    // Fills the fields named in the document; fields it does not name keep their value, names the
    // record does not have are ignored. A document that does not parse changes nothing and returns
    // false; so does one whose top level is not an object.
    bool readJson(std::string_view text);

    // A fresh record (every field empty) filled from the document text.
    static LocalizationData fromJsonText(std::string_view text);

    // A fresh record filled from the file; an unreadable file gives an empty record.
    static LocalizationData loadFile(const std::string& path);

    // Every (section, field) of the record, sections and fields in record order.
    static const std::vector<LocalizationKey>& allKeys();

    // Texts that screens build from an entry:
    // the start countdown with every capital "X" replaced by the seconds left,
    std::string startCountdownText(int seconds) const;
    // the result screen's countdown to the next game, the same way,
    std::string nextGameCountdownText(int seconds) const;
    // the quit confirmation ("Areyousure", " \n ", "Youwanttoquitthegame"),
    std::string exitAlertText() const;
    // the network notice's second line ("msg2" directly followed by "msg3"),
    std::string networkNoticeText() const;
    // the settings version line ("Version", " : ", the application's version),
    std::string versionLine(std::string_view appVersion) const;
    // the bonus countdown ("READYIN", " \n ", the formatted time left).
    std::string readyInText(std::string_view timeLeft) const;

    // The field of that name, or nullptr when the record has no such field.
    std::string* find(std::string_view section, std::string_view key);
    const std::string* find(std::string_view section, std::string_view key) const;
};

// Language numbers are the `GameLanguage` values: English 0, Panjabi 1, Hindi 2.
inline constexpr int kLanguageCount = 3;

// "English", "Panjabi" or "Hindi"; a number outside 0..2 is a setting error and names English.
std::string_view languageName(int language);

// The language document of a language, in the asset folder given (by default the game's own).
std::string languageDocumentPath(int language, std::string_view assetDir = CARDGAME_ASSET_DIR);

// The three language documents in language order, as the global state keeps them.
std::vector<std::string> languageDocumentPaths(std::string_view assetDir = CARDGAME_ASSET_DIR);
