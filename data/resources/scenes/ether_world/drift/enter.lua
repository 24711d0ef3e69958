-- The drift lies in the gray ether too.
enableGrayVisualEffect(true)
