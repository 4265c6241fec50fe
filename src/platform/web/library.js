// JavaScript the browser build links (emcc --js-library): the runtime functions that SDL's
// audio back end and the event wait call without declaring them.
mergeInto(LibraryManager.library, {
  frothex_link_audio_helpers__deps: ['$autoResumeAudioContext', '$dynCall', '$callUserCallback'],
  frothex_link_audio_helpers: function () {},
});
