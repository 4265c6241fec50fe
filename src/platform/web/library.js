// JavaScript the browser build links (emcc --js-library): the page functions SDL's audio back
// end calls without declaring them.
mergeInto(LibraryManager.library, {
  frothex_link_audio_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  frothex_link_audio_helpers: function () {},
});
