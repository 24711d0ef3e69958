-- Leaving the cellar's main view: nobody hears the pipe any more.
discardAllTimers("cellar.pipe")
